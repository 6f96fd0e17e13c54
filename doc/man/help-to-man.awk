# Turns the --help text of clarvix-convert into its manual page (roff), so
# that the page never says other than the program does.
#
# The text is read in blocks separated by blank lines. A block headed by
# "Word:" alone is a section: "Usage:" the synopsis, "Examples:" lines kept as
# they are, any other a list of "  --option ARG   what it does" items whose
# description may go on in deeper indented lines. A block whose first line
# starts "Words: text" (e.g. "Exit status: ...") is a section holding that
# text; any other block is a paragraph of the description.
#
# Variables: version (of the program).

function escape(s) {
    gsub(/\\/, "\\e", s)
    # An option must copy as typed: "\-" is a plain minus, "-" may be set as
    # a hyphen.
    gsub(/-/, "\\-", s)
    return s
}

function text_line(s) {
    s = escape(s)
    if (s ~ /^[.']/)
        s = "\\&" s
    return s "\n"
}

function trimmed(s) {
    sub(/^ +/, "", s)
    sub(/ +$/, "", s)
    return s
}

function emit(section, s) {
    if (!(section in body))
        order[++sections] = section
    body[section] = body[section] s
}

# Option words bold, their arguments italic: "--profile CODE".
function item_term(term,    n, words, i, w, out) {
    n = split(term, words, / /)
    out = ""
    for (i = 1; i <= n; ++i) {
        w = escape(words[i])
        out = out (i > 1 ? " " : "") (words[i] ~ /^-/ ? "\\fB" w "\\fR" : "\\fI" w "\\fR")
    }
    return out
}

function end_item() {
    if (term != "")
        emit(section, ".TP\n" item_term(term) "\n" text_line(desc))
    term = ""
    desc = ""
}

function end_block() {
    end_item()
    if (mode == "examples")
        emit(section, ".fi\n.RE\n")
    mode = ""
}

function print_section(name) {
    if (name in body)
        printf ".SH %s\n%s", (name ~ / / ? "\"" name "\"" : name), body[name]
}

BEGIN {
    mode = ""
    sections = 0
}

/^[ \t]*$/ {
    end_block()
    next
}

mode == "" {
    if ($0 ~ /^[A-Z][A-Za-z ]*:$/) {
        heading = toupper(substr($0, 1, length($0) - 1))
        if (heading == "USAGE") {
            section = "SYNOPSIS"
            mode = "synopsis"
        } else if (heading == "EXAMPLES") {
            section = heading
            mode = "examples"
            emit(section, ".RS 4\n.nf\n")
        } else {
            section = heading
            mode = "list"
        }
        next
    }
    if (match($0, /^[A-Z][A-Za-z ]*: /)) {
        section = toupper(substr($0, 1, RLENGTH - 2))
        mode = "paragraph"
        emit(section, ".PP\n" text_line(substr($0, RLENGTH + 1)))
        next
    }
    section = "DESCRIPTION"
    mode = "paragraph"
    emit(section, ".PP\n")
}

mode == "synopsis" {
    line = trimmed($0)
    program = line
    sub(/ .*/, "", program)
    rest = substr(line, length(program) + 1)
    emit(section, "\\fB" escape(program) "\\fR" escape(rest) "\n.br\n")
    next
}

mode == "examples" {
    emit(section, text_line(trimmed($0)))
    next
}

mode == "list" {
    if ($0 ~ /^  [^ ]/) {
        end_item()
        s = substr($0, 3)
        if (match(s, /  +/)) {
            term = substr(s, 1, RSTART - 1)
            desc = substr(s, RSTART + RLENGTH)
        } else {
            term = s
            desc = ""
        }
    } else {
        desc = desc (desc == "" ? "" : " ") trimmed($0)
    }
    next
}

mode == "paragraph" {
    emit(section, text_line($0))
    next
}

END {
    end_block()
    printf ".TH CLARVIX\\-CONVERT 1 \"\" \"Quenvo iPod Clarvix %s\" \"User Commands\"\n", version
    print ".SH NAME"
    print "clarvix\\-convert \\- convert video and audio files without a window"
    # The synopsis first and the description second, whatever the text's order.
    print_section("SYNOPSIS")
    print_section("DESCRIPTION")
    for (i = 1; i <= sections; ++i)
        if (order[i] != "SYNOPSIS" && order[i] != "DESCRIPTION")
            print_section(order[i])
}

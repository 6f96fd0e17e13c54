#pragma once

#include <QString>
#include <vector>

// Media of the kinds real files from phones, cameras and other programs
// come in, made at test time (never committed): picture sizes that are odd
// or not multiples of 8 or 16, the pixel formats decoders produce, a
// transport stream cut before its first key frame (its picture size is
// unknown after probing), VP9 whose packets are garbage, a stream that
// changes its picture size midway, a transport stream with timed ID3
// metadata beside its audio, sound with unusual channel counts and rates;
// and of each of them a truncated and a byte-corrupted copy.
//
// Files are cached beside the other fixtures (TestMedia.h), in a folder of
// their own named by a hash of the recipes.

enum class TCorpusVariant { Whole, Truncated, Corrupted };

struct TCorpusFile
{
    QString Name; // the base recipe's name, e.g. "h264_268x156_mov"
    TCorpusVariant Variant;
    QString Path;
    bool HasVideo; // the whole file's content; a damaged copy may have lost it
    bool HasAudio;

    // Name plus the variant, for messages: "h264_268x156_mov (truncated)".
    QString Label() const;
};

// Every file of the corpus (made when missing): each recipe whole, then
// truncated, then corrupted. Throws std::runtime_error when one cannot be made.
std::vector<TCorpusFile> RobustnessCorpus();

// One file of the corpus by its recipe's name and variant (made when missing).
TCorpusFile CorpusFile(const QString& name, TCorpusVariant variant = TCorpusVariant::Whole);

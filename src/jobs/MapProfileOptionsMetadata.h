#pragma once

struct TOutputOptions;

// What keeps a converted file in a person's library: the source's tags
// (title, artist, album, track, ...) go to the output through the engine's
// metadata map, whatever the profile; the libraries name them as the output's
// format does. An MP3 output gets its tags as ID3v2.3, which portable players
// read best, plus an ID3v1 tag for the oldest ones. (Covers and chapters the
// engine keeps by itself.)
//
// Adds its option lines to the output record's ExtOptions, after any there;
// the record's FileName and FileFormat must be final.
void ApplyLibraryTags(TOutputOptions& output);

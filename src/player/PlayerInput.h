#pragma once

#include "media/FFmpegHandles.h"

#include <QString>
#include <atomic>

// Opening the player's input so that a read never outlasts a stop.
//
// A local file (anything the library would not take for a network address)
// is read through an I/O context of the player's own over a non-blocking
// descriptor: a read waits at most 100 ms at a time for data and gives up as
// soon as `abort` is set, so a reader on a pipe or a stalled share that
// delivers nothing can still be stopped. Network addresses go through the
// library's own protocols, which ask the context's interrupt callback.

// context: preallocated (its interrupt callback set); freed on failure.
// Returns 0 or a negative library error code.
int OpenPlayerInput(AVFormatContext** context, const QString& fileName, AVDictionary** options,
                    const std::atomic<bool>& abort);
// Closes the input and the player's own I/O context, if it has one.
void ClosePlayerInput(AVFormatContext** context);

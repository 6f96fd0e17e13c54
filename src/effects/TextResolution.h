#pragma once

// The screen's logical dots per inch, at which text sizes in points become
// pixels. Only the main thread may ask the screen; the threads that draw
// watermark text into frames read the value it took.

// Takes the primary screen's logical resolution (96 without a GUI application
// or a screen). Main thread only, once the application object exists; the
// program calls it at start-up.
void TakeTextResolution();

// The resolution taken; on the main thread it is taken now when it was not
// yet. 96 until then.
double TextResolution();

// For test programs that link the demo without the window system: the
// OpenGL drawing driver is replaced by one recording driver.
#pragma once

#include "tests/support/recording_driver.h"

// The driver OpenGLDrawingDriver() hands out in such a program.
TRecordingDriver& SeamRecordingDriver();

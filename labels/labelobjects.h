// Registers the stream tags of the drawing objects with the layout loader. The program and the tests
// call it once before loading designs.
#pragma once

void RegisterDrawingObjectClasses();

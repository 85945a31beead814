// What the exchange roads say when the disk has no room left: the engine's text, with the folder
// whose disk is full, so that the operator knows where to make room.
#pragma once

#include "engine/diskroom.h"

#include <string>

// The folder of a file's path, with its trailing '/'; the path itself when it ends with '/'.
std::string FolderOfPath(const std::string& path);

// What the exchange roads say when the disk has no room left: the same first line everywhere, with
// the folder whose disk is full, so that the operator knows where to make room.
#pragma once

#include <string>

// "Auf dem Datenträger ist kein Platz mehr: <folder>". folder is a path as the file system names it
// (UTF-8); a file's path names its folder.
std::string NoRoomOnDiskText(const std::string& folderOrFile);
// The folder of a file's path, with its trailing '/'; the path itself when it ends with '/'.
std::string FolderOfPath(const std::string& path);

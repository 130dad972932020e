#pragma once

#include "mur/MURFileSystem.h"

#include <map>
#include <string>

// Archive stem to the archive file system mounted at "/data/" + stem + "/". Only archives whose
// mount succeeded are entered. The map does not own them: the mount table does while they are
// mounted, and TerminateStream deletes each after unmounting it.
typedef std::map<std::wstring, mur::MURFileSystem*> ArchiveMap;
extern ArchiveMap MountedArchives;

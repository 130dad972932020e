/*
 * Defines the one archive map that the stream exports share, empty at start-up.
 */
#include "stream/MountedArchives.h"

ArchiveMap MountedArchives;

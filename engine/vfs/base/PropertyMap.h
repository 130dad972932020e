#pragma once

#include <map>
#include <string>

// What Stat returns; it stays owned by the file system.
typedef std::map<std::wstring, std::wstring> PropertyMap;

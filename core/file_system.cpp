#include "file_system.h"

namespace csvtotav {

namespace {

FileSystem* g_current = nullptr;

}  // namespace

FileSystem& CurrentFileSystem() { return g_current != nullptr ? *g_current : PlatformFileSystem(); }

ScopedFileSystem::ScopedFileSystem(FileSystem& replacement) : previous_(g_current) { g_current = &replacement; }

ScopedFileSystem::~ScopedFileSystem() { g_current = previous_; }

}  // namespace csvtotav

// The Windows executable's resource set: the stored window definition is the RCDATA resource of
// the same name, so the reader takes exactly the bytes a resource tool shows. The icon is the
// MAINICON group, which the widget set loads itself.
#include <windows.h>

#include <vector>

#include "gui/embedded_resources.h"

namespace gui {

namespace {

std::vector<EmbeddedResource> LoadResources() {
  std::vector<EmbeddedResource> found;
  for (const char* name : {"TFORM1"}) {
    HRSRC info = FindResourceA(nullptr, name, MAKEINTRESOURCEA(10));  // RT_RCDATA
    HGLOBAL handle = info ? LoadResource(nullptr, info) : nullptr;
    const void* data = handle ? LockResource(handle) : nullptr;
    if (!data) continue;
    found.push_back({name, static_cast<const unsigned char*>(data),
                     static_cast<std::size_t>(SizeofResource(nullptr, info))});
  }
  return found;
}

}  // namespace

std::span<const EmbeddedResource> EmbeddedResources() {
  // Resources stay mapped with the executable for the life of the process.
  static const std::vector<EmbeddedResource> resources = LoadResources();
  return resources;
}

}  // namespace gui

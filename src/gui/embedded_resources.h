#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gui {

// One block of data linked into the executable: a stored window definition under its class
// name in capitals ("TFORM1"), an icon image under its file name ("icons/mcarea-16.png").
struct EmbeddedResource {
  const char* name;
  const unsigned char* data;
  std::size_t size;
};

// Defined by the resource set linked into the executable (resources/embed.cmake writes it), so a
// test build can embed another set with the same entry; on Windows by the Win32 widget set, which
// reads the resources that the executable's resource script holds.
std::span<const EmbeddedResource> EmbeddedResources();

// The resource of that name, or null.
const EmbeddedResource* FindEmbeddedResource(std::string_view name);

}  // namespace gui

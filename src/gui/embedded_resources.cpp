/*
 * Finds a resource by a linear, case-sensitive comparison of names; the first match wins.
 */
#include "gui/embedded_resources.h"

namespace gui {

const EmbeddedResource* FindEmbeddedResource(std::string_view name) {
  for (const EmbeddedResource& resource : EmbeddedResources()) {
    if (name == resource.name) return &resource;
  }
  return nullptr;
}

}  // namespace gui

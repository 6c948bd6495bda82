/*
 * Swaps the shared mesh for a private copy the first time mesh() needs one.
 */
#include "platform/render/MeshFilter.h"

namespace rl {

const std::shared_ptr<Mesh>& MeshFilter::mesh() {
  if (!ownsMesh_) {
    sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    sharedMesh->MarkChanged();
    ownsMesh_ = true;
  }
  return sharedMesh;
}

}  // namespace rl

// MeshFilter: holds the mesh a MeshRenderer on the same object draws.
//
// Added with GameObject::AddComponent<MeshFilter>() or by the scene loader; ends with its object.
// The mesh is shared (std::shared_ptr): assigning a built-in primitive shares it with every other
// filter using that primitive. `mesh()` gives this filter its own copy first, so editing it does not
// change the others; `sharedMesh` edits the shared one. Mesh data is in the object's local space.
#pragma once

#include <memory>

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

namespace rl {

class MeshFilter : public Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;

  // This filter's own mesh (copied from the shared one on first call).
  const std::shared_ptr<Mesh>& mesh();
  void set_mesh(std::shared_ptr<Mesh> m) {
    sharedMesh = std::move(m);
    ownsMesh_ = true;
  }

  bool WantsUpdate() const override { return false; }

 private:
  bool ownsMesh_ = false;
};

}  // namespace rl

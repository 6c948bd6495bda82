#include "platform/render/RenderDevice.h"

#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/Engine.h>
#include <filament/Frustum.h>
#include <filament/IndexBuffer.h>
#include <filament/IndirectLight.h>
#include <filament/LightManager.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/RenderTarget.h>
#include <filament/RenderableManager.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/SwapChain.h>
#include <filament/Texture.h>
#include <filament/TextureSampler.h>
#include <filament/TransformManager.h>
#include <filament/VertexBuffer.h>
#include <filament/View.h>
#include <filament/Viewport.h>
#include <math/half.h>
#include <math/mat3.h>
#include <math/mat4.h>
#include <math/norm.h>
#include <utils/EntityManager.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialBlobs.h"
#include "platform/render/Mesh.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderProxy.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderSystem.h"

namespace rl {

namespace fl = filament;
using fl::math::float2;
using fl::math::float3;
using fl::math::float4;
using fl::math::mat3f;
using fl::math::mat4f;

namespace {

// One interleaved vertex: position, tangent frame (quaternion), linear colour, uv.
struct GpuVertex {
  float3 position;
  fl::math::short4 tangents;
  fl::math::half4 color;
  float2 uv;
};
static_assert(sizeof(GpuVertex) == 36);

constexpr uint8_t kSceneLayer = 0x1;           // every renderable
constexpr uint8_t kSkyLayer = 0x2;             // the sky dome (cameras that clear to a colour hide it)
constexpr uint8_t kPostProcessingSamples = 2;  // see SyncCamera

// Decodes one sRGB channel to linear light: 0.5 becomes about 0.214. Filament lights in linear
// space, so authored colours pass through here unless Filament is told they are sRGB, as
// SyncMaterial does for baseColor.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float3 Linear3(const Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b)}; }
// Alpha is coverage, not light, so it is passed on without decoding.
float4 Linear4(const Color& c) { return {ToLinear(c.r), ToLinear(c.g), ToLinear(c.b), c.a}; }

// Left-handed (+Z forward) to right-handed (-Z forward): negate z, and conjugate matrices by the
// same mirror so that mirrored vertices go through mirrored transforms.
float3 ToFl(const Vector3& v) { return {v.x, v.y, -v.z}; }
mat4f ToFl(const Matrix4& m) {
  static constexpr float s[4] = {1, 1, -1, 1};
  mat4f r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) r[c][row] = m[c][row] * s[c] * s[row];
  return r;
}
// The same for a placement: ToFl(TRS(p, q, k)) without building the game-side matrix first.
mat4f ToFl(const Vector3& p, const Quaternion& q, const Vector3& k) {
  const glm::mat3 r = glm::mat3_cast(Quat::Normalize(q));
  mat4f m;
  for (int c = 0; c < 3; ++c) {
    const float sc = c == 2 ? -k[c] : k[c];  // the mirror flips column 2 and row 2
    m[c] = float4(r[c].x * sc, r[c].y * sc, -r[c].z * sc, 0);
  }
  m[3] = float4(p.x, p.y, -p.z, 1);
  return m;
}

const char* BlobName(MaterialShader s) {
  switch (s) {
    case MaterialShader::Lit:
      return "lit";
    case MaterialShader::LitVertexColor:
      return "lit_vertex_color";
    case MaterialShader::Unlit:
      return "unlit";
    case MaterialShader::TransparentVertexColor:
      return "transparent_vertex_color";
    case MaterialShader::Particle:
      return "particle";
  }
  return "lit";
}
constexpr int kShaderCount = 5;

bool HasTexture(MaterialShader s) {
  return s == MaterialShader::Lit || s == MaterialShader::LitVertexColor || s == MaterialShader::Unlit;
}
bool IsLit(MaterialShader s) {
  return s == MaterialShader::Lit || s == MaterialShader::LitVertexColor ||
         s == MaterialShader::TransparentVertexColor;
}

// Completion callback for buffers handed to Filament, which reads them after the call returns. The
// memory must come from malloc, since free releases it.
void FreeBuffer(void* buffer, size_t, void*) { std::free(buffer); }

// The sky: an inward-facing sphere coloured from the horizon to the zenith, drawn first and without
// depth so everything else covers it; it follows each camera.
class SkyDome final : public detail::Drawable {
 public:
  SkyDome() {
    mesh_ = Mesh::CreatePrimitive(PrimitiveType::Sphere);
    for (size_t i = 0; i + 2 < mesh_->triangles.size(); i += 3)
      std::swap(mesh_->triangles[i + 1], mesh_->triangles[i + 2]);
    for (Vector3& n : mesh_->normals) n = -n;
    material_ = Material::Create(MaterialShader::Unlit, Color::White(), "Sky");
    JoinRenderer();
  }
  ~SkyDome() override { LeaveRenderer(); }
  void Refresh() {
    if (sky_ == RenderSettings::skyColor && horizon_ == RenderSettings::horizonColor) return;
    sky_ = RenderSettings::skyColor;
    horizon_ = RenderSettings::horizonColor;
    mesh_->colors.resize(mesh_->vertices.size());
    for (size_t i = 0; i < mesh_->vertices.size(); ++i) {
      const float up = Mathf::Clamp01(mesh_->vertices[i].y * 2.0f);
      mesh_->colors[i] = Color::Lerp(horizon_, sky_, std::sqrt(up));
    }
    mesh_->MarkChanged();
  }
  const std::shared_ptr<Mesh>& drawMesh() const override { return mesh_; }
  const std::shared_ptr<Material>& drawMaterial() const override { return material_; }
  const Transform* drawTransform() const override { return nullptr; }
  bool drawVisible() const override { return true; }
  bool drawCastShadows() const override { return false; }
  bool drawReceiveShadows() const override { return false; }
  const World* drawWorld() const override { return World::Current(); }

 private:
  std::shared_ptr<Mesh> mesh_;
  std::shared_ptr<Material> material_;
  Color sky_{-1, -1, -1, -1}, horizon_{-1, -1, -1, -1};
};

// Held outside the device, so the callbacks can be set before one is created and stay set after it
// is gone.
RenderSystem::OverlayCallback g_overlayDraw;
RenderSystem::OverlayRelease g_overlayRelease;

}  // namespace

// ---- GPU copies of shared records ----

struct GpuMesh {
  std::shared_ptr<Mesh> ref;
  fl::VertexBuffer* vb = nullptr;
  fl::IndexBuffer* ib = nullptr;
  uint32_t vertexCapacity = 0, indexCapacity = 0;
  uint32_t indexCount = 0;
  bool shortIndices = false;  // 16-bit indices: the buffer holds at most 65,536 vertices
  uint64_t uploadedVersion = 0;
  uint64_t generation = 0;  // bumped when the buffers are replaced
  int uploads = 0;
  fl::Box box;
  bool warnedBadIndex = false;
};

// The size is remembered because a Filament texture cannot be resized: new pixels of the same size
// go into the existing texture, another size needs a new one.
struct GpuTexture {
  std::shared_ptr<Texture2D> ref;
  fl::Texture* texture = nullptr;
  uint64_t version = 0;
  int width = 0, height = 0;
};

// One material instance per Material, with the values last sent to it. SyncMaterial compares
// against these, and the -1 starting values lie outside the usual ranges so that the first sync
// sends them.
struct GpuMaterial {
  std::shared_ptr<Material> ref;
  fl::MaterialInstance* mi = nullptr;
  MaterialShader shader = MaterialShader::Lit;
  Color color{-1, -1, -1, -1};
  float roughness = -1, metallic = -1;
  Vector2 uvScale{-1, -1};
  fl::Texture* boundTexture = nullptr;
  uint64_t boundVersion = 0;
  // Starts at 0, while Sync raises frame to 1 before anything uses it, so a new entry is not
  // mistaken for one already synced.
  uint64_t syncedFrame = 0;
};

namespace detail {

struct DrawProxy {
  utils::Entity entity;
  bool built = false;
  bool inScene = false;
  std::shared_ptr<Mesh> mesh;  // keeps the GPU copy alive while this proxy points at it
  GpuMesh* gpu = nullptr;
  uint64_t gpuGeneration = 0, gpuVersion = 0;
  std::shared_ptr<Material> material;
  GpuMaterial* gmat = nullptr;
  fl::MaterialInstance* mi = nullptr;
  uint64_t transformVersion = 0;
  // The transform component's instance, valid while no transform component has been destroyed
  // since (destroying one moves another into its place).
  fl::TransformManager::Instance transformInstance;
  uint64_t transformEpoch = 0;
  bool castShadows = false, receiveShadows = false;
};

struct CameraProxy {
  utils::Entity entity;
  fl::Camera* camera = nullptr;
  fl::View* view = nullptr;
  fl::ColorGrading* grading = nullptr;
  float gradingContrast = -1, gradingSaturation = -1;
  bool postProcessing = true;  // Filament's default for a new view
  bool shadows = true;
  // Drawn at fewer pixels (Camera::renderScale): the scene goes into `target`, which `blit` then
  // draws scaled up over the camera's rectangle.
  fl::Texture* colour = nullptr;
  fl::Texture* depth = nullptr;
  fl::RenderTarget* target = nullptr;
  uint32_t targetWidth = 0, targetHeight = 0;
  fl::View* blit = nullptr;
  fl::Scene* blitScene = nullptr;
  fl::Camera* blitCamera = nullptr;
  utils::Entity blitCameraEntity, blitQuad;
  fl::MaterialInstance* blitMaterial = nullptr;
};

// type and shadows record what the light was built with; SyncLight rebuilds it when either no
// longer matches.
struct LightProxy {
  utils::Entity entity;
  LightType type = LightType::Point;
  bool shadows = false;
  bool inScene = false;
};

}  // namespace detail

// ---- the device ----

struct RenderDevice::Impl {
  fl::Engine* engine = nullptr;
  fl::Renderer* renderer = nullptr;
  fl::SwapChain* swapChain = nullptr;
  fl::Scene* scene = nullptr;
  fl::Skybox* skybox = nullptr;
  fl::IndirectLight* indirect = nullptr;
  Color indirectColor{-1, -1, -1, -1};
  float indirectIntensity = -1;
  fl::View* overlay = nullptr;
  fl::ColorGrading* linearGrading = nullptr;
  fl::Material* materials[kShaderCount] = {};
  fl::Texture* white = nullptr;
  fl::TextureSampler sampler{fl::TextureSampler::MinFilter::LINEAR_MIPMAP_LINEAR,
                             fl::TextureSampler::MagFilter::LINEAR, fl::TextureSampler::WrapMode::REPEAT};
  int width = 1, height = 1;
  uint64_t frame = 0;
  bool skipWhenBehind = true;
  std::optional<bool> postOverride;
  RenderDevice::Stats stats;
  bool countMainView = false;
  uint64_t transformEpoch = 1;  // bumped whenever a transform component is destroyed
  std::unique_ptr<SkyDome> sky;

  std::unordered_map<const Mesh*, GpuMesh> meshes;
  std::unordered_map<const Material*, GpuMaterial> mats;
  std::unordered_map<const Texture2D*, GpuTexture> textures;
  std::vector<fl::MaterialInstance*> retiredInstances;
  // Buffers a mesh outgrew, kept until every renderable on them has been made afresh.
  std::vector<fl::VertexBuffer*> retiredVertexBuffers;
  std::vector<fl::IndexBuffer*> retiredIndexBuffers;
  void DestroyRetiredBuffers();
  std::vector<Camera*> cameras;  // this frame's, in draw order
  std::vector<uint8_t> indexScratchWarned;

  bool Init(void* nativeWindow, std::string& error);
  void Shutdown();

  // -- sync --
  void Sync(World& world);
  void SyncDrawable(detail::Drawable& d, const Vector3& camPos, const Vector3& camRight,
                    const Vector3& camUp);
  void HideDrawable(detail::DrawProxy* p);
  void CountMainView();
  GpuMesh& MeshEntry(const std::shared_ptr<Mesh>& m);
  void Upload(GpuMesh& g, const Mesh& m);
  // Bytes handed to Filament since the driver last caught up: a scene's first frame uploads every
  // mesh at once, and each staging copy lives until the driver has read it.
  size_t stagedBytes = 0;
  static constexpr size_t kStageLimit = size_t(16) << 20;
  GpuMaterial& MaterialEntry(const std::shared_ptr<Material>& m);
  void SyncMaterial(GpuMaterial& g);
  fl::Texture* TextureFor(const std::shared_ptr<Texture2D>& t, uint64_t& version);
  void SyncLight(Light& l);
  // True when a point or spot light can light something a camera draws this frame: it is lit and
  // the sphere it reaches touches a camera's view. Any such light in the scene makes every lit
  // surface take the renderer's slower many-lights path, so the others are left out.
  bool LightReachesAView(const Light& l) const;
  void SyncCamera(Camera& c);
  // Points the camera's view at a render target of width × height (null size: the window again).
  void ScaleCamera(detail::CameraProxy& p, uint32_t width, uint32_t height, const fl::Viewport& onScreen);
  void DropScaledTarget(detail::CameraProxy& p);
  // A quad over the whole viewport (positions -1…1, uv 0…1) that blits a scaled camera's picture.
  fl::VertexBuffer* quadVertices = nullptr;
  fl::IndexBuffer* quadIndices = nullptr;
  void SyncEnvironment();
  void Purge();
  void RenderViews();

  void DestroyDraw(detail::DrawProxy* p);
  void DestroyCamera(detail::CameraProxy* p);
  void DestroyLight(detail::LightProxy* p);
};

namespace {
RenderDevice* g_device = nullptr;
// Lets ReleaseProxy reach the engine on behalf of components that hold no pointer to the device.
RenderDevice::Impl* g_impl = nullptr;
}  // namespace

bool RenderDevice::Impl::Init(void* nativeWindow, std::string& error) {
  engine = fl::Engine::create(fl::Engine::Backend::OPENGL);
  if (!engine) {
    error = "the renderer could not start OpenGL";
    return false;
  }
  swapChain = nativeWindow ? engine->createSwapChain(nativeWindow)
                           : engine->createSwapChain(uint32_t(width), uint32_t(height), 0);
  renderer = engine->createRenderer();
  if (!swapChain || !renderer) {
    error = "the renderer could not create its swap chain";
    return false;
  }
  fl::Renderer::ClearOptions clear;
  clear.clearColor = {0, 0, 0, 1};
  clear.clear = true;
  renderer->setClearOptions(clear);
  scene = engine->createScene();
  skybox = fl::Skybox::Builder().color({0, 0, 0, 1}).build(*engine);
  scene->setSkybox(skybox);
  for (int i = 0; i < kShaderCount; ++i) {
    const char* name = BlobName(MaterialShader(i));
    for (int b = 0; b < detail::kMaterialBlobCount; ++b) {
      const detail::MaterialBlob& blob = detail::kMaterialBlobs[b];
      if (std::strcmp(blob.name, name) == 0)
        materials[i] =
            fl::Material::Builder().package(blob.begin, size_t(blob.end - blob.begin)).build(*engine);
    }
    if (!materials[i]) {
      error = std::string("the material ") + name + " is missing from this build";
      return false;
    }
  }
  white = fl::Texture::Builder()
              .width(1)
              .height(1)
              .levels(1)
              .format(fl::Texture::InternalFormat::SRGB8_A8)
              .build(*engine);
  static const uint8_t kWhite[4] = {255, 255, 255, 255};
  white->setImage(
      *engine, 0,
      fl::Texture::PixelBufferDescriptor(kWhite, 4, fl::Texture::Format::RGBA, fl::Texture::Type::UBYTE));
  linearGrading =
      fl::ColorGrading::Builder().toneMapping(fl::ColorGrading::ToneMapping::LINEAR).build(*engine);
  overlay = engine->createView();
  overlay->setPostProcessingEnabled(false);
  overlay->setBlendMode(fl::View::BlendMode::TRANSLUCENT);
  overlay->setShadowingEnabled(false);
  overlay->setViewport({0, 0, uint32_t(width), uint32_t(height)});
  sky = std::make_unique<SkyDome>();
  return true;
}

void RenderDevice::Impl::Shutdown() {
  if (!engine) return;
  if (g_overlayRelease) g_overlayRelease(engine);
  sky.reset();
  for (detail::Drawable* d : detail::Registry<detail::Drawable>::Items())
    if (d->proxy().get()) {
      DestroyDraw(d->proxy().get());
      d->proxy().set(nullptr);
    }
  for (Camera* c : detail::Registry<Camera>::Items())
    if (c->proxy().get()) {
      DestroyCamera(c->proxy().get());
      c->proxy().set(nullptr);
    }
  for (Light* l : detail::Registry<Light>::Items())
    if (l->proxy().get()) {
      DestroyLight(l->proxy().get());
      l->proxy().set(nullptr);
    }
  for (auto& [k, g] : meshes) {
    engine->destroy(g.vb);
    engine->destroy(g.ib);
  }
  meshes.clear();
  for (auto& [k, g] : mats) engine->destroy(g.mi);
  mats.clear();
  for (fl::MaterialInstance* mi : retiredInstances) engine->destroy(mi);
  retiredInstances.clear();
  DestroyRetiredBuffers();
  for (auto& [k, g] : textures) engine->destroy(g.texture);
  textures.clear();
  if (indirect) engine->destroy(indirect);
  engine->destroy(linearGrading);
  if (quadVertices) engine->destroy(quadVertices);
  if (quadIndices) engine->destroy(quadIndices);
  engine->destroy(white);
  for (fl::Material* m : materials)
    if (m) engine->destroy(m);
  engine->destroy(overlay);
  engine->destroy(skybox);
  engine->destroy(scene);
  if (renderer) engine->destroy(renderer);
  if (swapChain) engine->destroy(swapChain);
  fl::Engine::destroy(&engine);
  engine = nullptr;
}

void RenderDevice::Impl::DestroyDraw(detail::DrawProxy* p) {
  if (p->inScene) scene->remove(p->entity);
  if (p->built) {
    engine->getRenderableManager().destroy(p->entity);
    engine->getTransformManager().destroy(p->entity);
    ++transformEpoch;
  }
  utils::EntityManager::get().destroy(p->entity);
  delete p;
}

void RenderDevice::Impl::DestroyCamera(detail::CameraProxy* p) {
  DropScaledTarget(*p);
  engine->destroy(p->view);
  if (p->grading) engine->destroy(p->grading);
  engine->destroyCameraComponent(p->entity);
  utils::EntityManager::get().destroy(p->entity);
  delete p;
}

void RenderDevice::Impl::DestroyLight(detail::LightProxy* p) {
  if (p->inScene) scene->remove(p->entity);
  engine->getLightManager().destroy(p->entity);
  utils::EntityManager::get().destroy(p->entity);
  delete p;
}

// ---- meshes ----

GpuMesh& RenderDevice::Impl::MeshEntry(const std::shared_ptr<Mesh>& m) {
  GpuMesh& g = meshes[m.get()];
  if (!g.ref) g.ref = m;
  return g;
}

void RenderDevice::Impl::Upload(GpuMesh& g, const Mesh& m) {
  g.uploadedVersion = m.version();
  ++g.uploads;
  ++stats.meshUploads;
  const uint32_t nv = uint32_t(m.vertices.size());
  const size_t nt = m.triangles.size() / 3;

  // Indices: drop triangles that point past the vertices, and turn the winding round (the mirror
  // into Filament's frame flips it).
  uint32_t* idx = static_cast<uint32_t*>(std::malloc(std::max<size_t>(1, nt * 3) * sizeof(uint32_t)));
  uint32_t ni = 0;
  for (size_t t = 0; t < nt; ++t) {
    const uint32_t a = m.triangles[t * 3], b = m.triangles[t * 3 + 1], c = m.triangles[t * 3 + 2];
    if (a >= nv || b >= nv || c >= nv) {
      if (!g.warnedBadIndex)
        Log("Mesh " + m.name + ": triangle " + std::to_string(t) + " points past the vertex list; skipped");
      g.warnedBadIndex = true;
      continue;
    }
    idx[ni++] = a;
    idx[ni++] = c;
    idx[ni++] = b;
  }

  // Normals computed here when the mesh has none.
  std::vector<Vector3> computed;
  const bool hasNormals = m.normals.size() == nv;
  if (!hasNormals) {
    computed.assign(nv, Vector3(0));
    for (uint32_t i = 0; i < ni; i += 3) {
      const uint32_t a = idx[i], c = idx[i + 1], b = idx[i + 2];
      const Vector3 f = glm::cross(m.vertices[b] - m.vertices[a], m.vertices[c] - m.vertices[a]);
      computed[a] += f;
      computed[b] += f;
      computed[c] += f;
    }
    for (Vector3& n : computed) {
      const float len = glm::length(n);
      n = len > 1e-12f ? n / len : Vec3::up;
    }
  }
  const std::vector<Vector3>& normals = hasNormals ? m.normals : computed;
  const bool hasTangents = m.tangents.size() == nv, hasColors = m.colors.size() == nv,
             hasUv = m.uv.size() == nv;

  GpuVertex* verts = static_cast<GpuVertex*>(std::malloc(std::max<size_t>(1, nv) * sizeof(GpuVertex)));
  for (uint32_t i = 0; i < nv; ++i) {
    GpuVertex& v = verts[i];
    v.position = ToFl(m.vertices[i]);
    const float3 n = normalize(ToFl(normals[i]));
    float3 t = hasTangents ? ToFl(Vector3(m.tangents[i])) : float3(0);
    t = t - n * dot(n, t);
    if (length(t) < 1e-4f) {
      t = std::abs(n.y) < 0.99f ? cross(float3(0, 1, 0), n) : float3(1, 0, 0);
      t = t - n * dot(n, t);
    }
    t = normalize(t);
    const fl::math::quatf q = mat3f::packTangentFrame(mat3f(t, cross(n, t), n));
    v.tangents = fl::math::packSnorm16(q.xyzw);
    v.color = fl::math::half4(hasColors ? Linear4(m.colors[i]) : float4(1));
    v.uv = hasUv ? float2(m.uv[i].x, 1.0f - m.uv[i].y) : float2(0);  // texture rows are stored top-down
  }

  // Buffers: replaced only when the data outgrows them; a mesh edited again gets headroom. A
  // buffer of at most 65,536 vertices takes 16-bit indices.
  const uint32_t headroom = g.uploads > 1 ? 2 : 1;
  if (!g.vb || nv > g.vertexCapacity) {
    if (g.vb) retiredVertexBuffers.push_back(g.vb);
    g.vertexCapacity = std::max<uint32_t>(1, nv * headroom);
    g.vb = fl::VertexBuffer::Builder()
               .vertexCount(g.vertexCapacity)
               .bufferCount(1)
               .attribute(fl::VertexAttribute::POSITION, 0, fl::VertexBuffer::AttributeType::FLOAT3,
                          offsetof(GpuVertex, position), sizeof(GpuVertex))
               .attribute(fl::VertexAttribute::TANGENTS, 0, fl::VertexBuffer::AttributeType::SHORT4,
                          offsetof(GpuVertex, tangents), sizeof(GpuVertex))
               .normalized(fl::VertexAttribute::TANGENTS)
               .attribute(fl::VertexAttribute::COLOR, 0, fl::VertexBuffer::AttributeType::HALF4,
                          offsetof(GpuVertex, color), sizeof(GpuVertex))
               .attribute(fl::VertexAttribute::UV0, 0, fl::VertexBuffer::AttributeType::FLOAT2,
                          offsetof(GpuVertex, uv), sizeof(GpuVertex))
               .build(*engine);
    ++g.generation;
    ++stats.bufferAllocations;
    if (g.ib && g.shortIndices != (g.vertexCapacity <= 65536)) {
      retiredIndexBuffers.push_back(g.ib);
      g.ib = nullptr;
    }
  }
  const bool shortIndices = g.vertexCapacity <= 65536;
  if (!g.ib || ni > g.indexCapacity) {
    if (g.ib) retiredIndexBuffers.push_back(g.ib);
    g.indexCapacity = std::max<uint32_t>(3, ni * headroom);
    g.shortIndices = shortIndices;
    g.ib =
        fl::IndexBuffer::Builder()
            .indexCount(g.indexCapacity)
            .bufferType(shortIndices ? fl::IndexBuffer::IndexType::USHORT : fl::IndexBuffer::IndexType::UINT)
            .build(*engine);
    ++g.generation;
    ++stats.bufferAllocations;
  }
  size_t indexBytes = sizeof(uint32_t);
  if (shortIndices) {
    // Narrowed in place, front to back: each 16-bit slot lies at or before the index it takes.
    auto* bytes = reinterpret_cast<unsigned char*>(idx);
    for (uint32_t i = 0; i < ni; ++i) {
      uint32_t wide;
      std::memcpy(&wide, bytes + i * sizeof(uint32_t), sizeof wide);
      const uint16_t narrow = uint16_t(wide);
      std::memcpy(bytes + i * sizeof(uint16_t), &narrow, sizeof narrow);
    }
    indexBytes = sizeof(uint16_t);
  }
  if (nv > 0)
    g.vb->setBufferAt(*engine, 0,
                      fl::VertexBuffer::BufferDescriptor(verts, nv * sizeof(GpuVertex), FreeBuffer));
  else
    std::free(verts);
  if (ni > 0)
    g.ib->setBuffer(*engine, fl::IndexBuffer::BufferDescriptor(idx, ni * indexBytes, FreeBuffer));
  else
    std::free(idx);
  g.indexCount = ni;
  stagedBytes += size_t(nv) * sizeof(GpuVertex) + size_t(ni) * indexBytes;
  if (stagedBytes > kStageLimit) {
    engine->flushAndWait();  // the driver reads and frees what is staged
    stagedBytes = 0;
  }
  const Vector3 c = m.bounds.center, e = m.bounds.extents;
  g.box = fl::Box{{c.x, c.y, -c.z}, {std::max(e.x, 1e-3f), std::max(e.y, 1e-3f), std::max(e.z, 1e-3f)}};
}

// ---- materials ----

fl::Texture* RenderDevice::Impl::TextureFor(const std::shared_ptr<Texture2D>& t, uint64_t& version) {
  GpuTexture& g = textures[t.get()];
  if (!g.ref) g.ref = t;
  if (!g.texture || g.version != t->version()) {
    if (g.texture && (g.width != t->width() || g.height != t->height())) {
      engine->destroy(g.texture);
      g.texture = nullptr;
    }
    const int levels = 1 + int(std::floor(std::log2(float(std::max(t->width(), t->height())))));
    if (!g.texture)
      g.texture = fl::Texture::Builder()
                      .width(uint32_t(t->width()))
                      .height(uint32_t(t->height()))
                      .levels(uint8_t(levels))
                      .format(fl::Texture::InternalFormat::SRGB8_A8)
                      .usage(fl::Texture::Usage::DEFAULT | fl::Texture::Usage::COLOR_ATTACHMENT)
                      .build(*engine);
    const size_t bytes = t->pixels().size();
    void* copy = std::malloc(bytes);
    std::memcpy(copy, t->pixels().data(), bytes);
    g.texture->setImage(*engine, 0,
                        fl::Texture::PixelBufferDescriptor(copy, bytes, fl::Texture::Format::RGBA,
                                                           fl::Texture::Type::UBYTE, FreeBuffer));
    if (levels > 1) g.texture->generateMipmaps(*engine);
    g.version = t->version();
    g.width = t->width();
    g.height = t->height();
  }
  version = g.version;
  return g.texture;
}

GpuMaterial& RenderDevice::Impl::MaterialEntry(const std::shared_ptr<Material>& m) {
  GpuMaterial& g = mats[m.get()];
  if (!g.ref) g.ref = m;
  return g;
}

void RenderDevice::Impl::SyncMaterial(GpuMaterial& g) {
  // Drawables that share a material each call this; only the first call in a frame does the work.
  if (g.syncedFrame == frame) return;
  g.syncedFrame = frame;
  const Material& m = *g.ref;
  if (!g.mi || g.shader != m.shader) {
    // Renderers still pointing at the old instance pick up the new one when next synced; the old
    // one is freed after this frame's sync.
    if (g.mi) retiredInstances.push_back(g.mi);
    g.shader = m.shader;
    g.mi = materials[int(m.shader)]->createInstance(m.name.empty() ? nullptr : m.name.c_str());
    // The fresh instance has none of the old one's parameters, so the cached values are reset to
    // make the comparisons below send them again.
    g.color = {-1, -1, -1, -1};
    g.roughness = g.metallic = -1;
    g.uvScale = {-1, -1};
    g.boundTexture = nullptr;
  }
  if (!(g.color == m.color)) {
    g.color = m.color;
    // Passed as sRGB and converted by Filament, unlike vertex colours, which Upload converts
    // itself with Linear4.
    g.mi->setParameter("baseColor", fl::RgbaType::sRGB, float4(m.color.r, m.color.g, m.color.b, m.color.a));
  }
  if (IsLit(m.shader) && (g.roughness != m.roughness || g.metallic != m.metallic)) {
    // The raw values are cached, not the clamped ones: roughness 0 is sent as 0.05, and caching
    // 0.05 would look like a change every frame.
    g.roughness = m.roughness;
    g.metallic = m.metallic;
    g.mi->setParameter("roughness", Mathf::Clamp(m.roughness, 0.05f, 1.0f));
    g.mi->setParameter("metallic", Mathf::Clamp01(m.metallic));
  }
  if (HasTexture(m.shader)) {
    if (g.uvScale != m.mainTextureScale) {
      g.uvScale = m.mainTextureScale;
      g.mi->setParameter("uvScale", float2(m.mainTextureScale.x, m.mainTextureScale.y));
    }
    uint64_t version = 0;
    fl::Texture* tex = m.mainTexture ? TextureFor(m.mainTexture, version) : white;
    if (tex != g.boundTexture || version != g.boundVersion) {
      g.boundTexture = tex;
      g.boundVersion = version;
      g.mi->setParameter("albedo", tex, sampler);
    }
  }
}

// ---- drawables ----

namespace {
// True when the drawable has a stand-in and the camera is farther from its mesh's box than the
// stand-in's distance.
bool FarEnough(const detail::Drawable& d, const Vector3& camPos) {
  const float far = d.drawFarDistance();
  const std::shared_ptr<Mesh>& stand = d.drawFarMesh();
  if (far <= 0 || !stand || !stand->drawable()) return false;
  const std::shared_ptr<Mesh>& near = d.drawMesh();
  if (!near) return true;
  const Transform* t = d.drawTransform();
  const Bounds box = t ? near->bounds.Transformed(t->localToWorldMatrix()) : near->bounds;
  return box.SqrDistance(camPos) > far * far;
}
}  // namespace

void RenderDevice::Impl::HideDrawable(detail::DrawProxy* p) {
  // Hiding only takes the entity out of the scene. Its renderable is kept, so showing it again is
  // cheap. A null proxy means the drawable was never shown.
  if (p && p->inScene) {
    scene->remove(p->entity);
    p->inScene = false;
  }
}

void RenderDevice::Impl::SyncDrawable(detail::Drawable& d, const Vector3& camPos, const Vector3& camRight,
                                      const Vector3& camUp) {
  detail::DrawProxy* p = d.proxy().get();
  if (!d.drawVisible()) return HideDrawable(p);
  d.drawPrepare(camRight, camUp);
  const std::shared_ptr<Mesh>& mesh = FarEnough(d, camPos) ? d.drawFarMesh() : d.drawMesh();
  if (!mesh || !mesh->drawable()) return HideDrawable(p);

  if (!p) {
    p = new detail::DrawProxy;
    p->entity = utils::EntityManager::get().create();
    d.proxy().set(p);
  }
  if (p->mesh != mesh) {
    p->mesh = mesh;
    p->gpu = &MeshEntry(mesh);
    p->gpuGeneration = 0;
  }
  GpuMesh& g = *p->gpu;
  if (g.uploadedVersion != mesh->version()) {
    Upload(g, *mesh);
    // Nothing reads such a mesh back: the GPU's copy is the one kept.
    if (!mesh->readable) mesh->ReleaseArrays();
  }
  if (g.indexCount == 0) return HideDrawable(p);

  const std::shared_ptr<Material>& mat = d.drawMaterial();
  if (p->material != mat) {
    p->material = mat;
    p->gmat = &MaterialEntry(mat);
  }
  SyncMaterial(*p->gmat);

  auto& rm = engine->getRenderableManager();
  auto& tm = engine->getTransformManager();
  const bool cast = d.drawCastShadows(), receive = d.drawReceiveShadows();
  const auto build = [&] {
    fl::RenderableManager::Builder(1)
        .boundingBox(g.box)
        .material(0, p->gmat->mi)
        .geometry(0, fl::RenderableManager::PrimitiveType::TRIANGLES, g.vb, g.ib, 0, g.indexCount)
        .castShadows(cast)
        .receiveShadows(receive)
        .layerMask(0xff, kSceneLayer)
        .build(*engine, p->entity);
    p->mi = p->gmat->mi;
    p->castShadows = cast;
    p->receiveShadows = receive;
    p->gpuGeneration = g.generation;
    p->gpuVersion = g.uploadedVersion;
  };
  if (!p->built) {
    build();
    tm.create(p->entity);
    p->built = true;
    p->transformVersion = 0;
  } else if (p->gpuGeneration != 0 && p->gpuGeneration != g.generation) {
    // The mesh outgrew its buffers: the renderable is made afresh on the new ones, so no vertex
    // state of the driver's is left naming the old buffers when they are deleted at the end of this
    // sync (a draw through such state fetches vertices from address zero).
    rm.destroy(p->entity);
    build();
  } else if (p->gpuGeneration != g.generation || p->gpuVersion != g.uploadedVersion || p->mi != p->gmat->mi ||
             p->castShadows != cast || p->receiveShadows != receive) {
    // The renderable's instance is looked up only when something changed (most frames nothing has).
    const auto inst = rm.getInstance(p->entity);
    if (p->gpuGeneration != g.generation || p->gpuVersion != g.uploadedVersion) {
      rm.setGeometryAt(inst, 0, fl::RenderableManager::PrimitiveType::TRIANGLES, g.vb, g.ib, 0, g.indexCount);
      rm.setAxisAlignedBoundingBox(inst, g.box);
      p->gpuGeneration = g.generation;
      p->gpuVersion = g.uploadedVersion;
    }
    if (p->mi != p->gmat->mi) {
      rm.setMaterialInstanceAt(inst, 0, p->gmat->mi);
      p->mi = p->gmat->mi;
    }
    if (p->castShadows != cast) rm.setCastShadows(inst, p->castShadows = cast);
    if (p->receiveShadows != receive) rm.setReceiveShadows(inst, p->receiveShadows = receive);
  }
  if (const Transform* t = d.drawTransform()) {
    const uint64_t v = t->version();
    if (v != p->transformVersion) {
      p->transformVersion = v;
      if (p->transformEpoch != transformEpoch) {
        p->transformInstance = tm.getInstance(p->entity);
        p->transformEpoch = transformEpoch;
      }
      tm.setTransform(p->transformInstance, ToFl(t->position(), t->rotation(), t->lossyScale()));
    }
  }
  if (!p->inScene) {
    scene->addEntity(p->entity);
    p->inScene = true;
  }
}

// ---- lights ----

bool RenderDevice::Impl::LightReachesAView(const Light& l) const {
  if (l.type == LightType::Directional) return true;
  // Faded below what shows on screen (a fade towards 0 never quite reaches it): dark.
  constexpr float kDark = 1.0f / 256.0f;
  if (l.intensity * std::max({l.color.r, l.color.g, l.color.b}) < kDark || l.range <= 0) return false;
  const float4 sphere(ToFl(l.transform().position()), l.range);
  for (Camera* c : cameras)
    if (const detail::CameraProxy* p = c->proxy().get();
        p && p->camera && p->camera->getFrustum().intersects(sphere))
      return true;
  return false;
}

void RenderDevice::Impl::SyncLight(Light& l) {
  detail::LightProxy* p = l.proxy().get();
  if (!l.isActiveAndEnabled() || !LightReachesAView(l)) {
    if (p && p->inScene) {
      scene->remove(p->entity);
      p->inScene = false;
    }
    return;
  }
  const bool shadows = l.type == LightType::Directional && l.shadows != LightShadows::None;
  if (p && (p->type != l.type || p->shadows != shadows)) {
    DestroyLight(p);
    p = nullptr;
    l.proxy().set(nullptr);
  }
  auto& lm = engine->getLightManager();
  if (!p) {
    p = new detail::LightProxy;
    p->entity = utils::EntityManager::get().create();
    p->type = l.type;
    p->shadows = shadows;
    const auto type = l.type == LightType::Directional ? fl::LightManager::Type::DIRECTIONAL
                      : l.type == LightType::Spot      ? fl::LightManager::Type::SPOT
                                                       : fl::LightManager::Type::POINT;
    fl::LightManager::ShadowOptions so;
    so.mapSize = 2048;
    // Shadows are sharpest within the first 120 m. This is a hint, not shadowFar: Filament 1.9
    // rebuilds a perspective camera's projection for shadowFar with the orthographic formula (its
    // test for the projection type is inverted), which leaves a frustum that contains nothing, so
    // any shadowFar > 0 removes every shadow. With 0 the map is fitted to the camera frustum cut
    // down to the casters' and receivers' bounds.
    so.shadowFar = 0.0f;
    so.shadowFarHint = 120.0f;
    so.stable = false;
    fl::LightManager::Builder(type).castShadows(shadows).shadowOptions(so).build(*engine, p->entity);
    l.proxy().set(p);
  }
  const auto inst = lm.getInstance(p->entity);
  const Transform& t = l.transform();
  lm.setColor(inst, Linear3(l.color));
  // Intensity 1 gives a fully lit white surface (exposure is 1, Lambert divides by pi).
  if (l.type == LightType::Directional) {
    lm.setIntensity(inst, std::max(0.0f, l.intensity) * Mathf::PI);
  } else {
    lm.setIntensity(inst, std::max(0.0f, l.intensity) * 4.0f * Mathf::PI * Mathf::PI);
    lm.setFalloff(inst, std::max(0.01f, l.range));
    lm.setPosition(inst, ToFl(t.position()));
  }
  if (l.type != LightType::Point) lm.setDirection(inst, ToFl(t.forward()));
  if (l.type == LightType::Spot) {
    const float outer = Mathf::Clamp(l.spotAngle, 1.0f, 179.0f) * 0.5f * Mathf::Deg2Rad;
    lm.setSpotLightCone(inst, outer * 0.8f, outer);
  }
  if (!p->inScene) {
    scene->addEntity(p->entity);
    p->inScene = true;
  }
}

// ---- cameras and the environment ----

void RenderDevice::Impl::SyncEnvironment() {
  sky->Refresh();
  const Color amb = RenderSettings::ambientLight;
  // Rebuilt only on a change, since the irradiance is fixed when the light is built. The scene
  // briefly names the destroyed light, so the new one has to be set before anything is rendered.
  if (!indirect || !(indirectColor == amb) || indirectIntensity != RenderSettings::ambientIntensity) {
    if (indirect) engine->destroy(indirect);
    indirectColor = amb;
    indirectIntensity = RenderSettings::ambientIntensity;
    // Band 0 only: the same light from every direction. Filament's irradiance coefficients carry
    // a 1/pi, hence the factor.
    const float3 sh = Linear3(amb) * std::max(0.0f, indirectIntensity) * Mathf::PI;
    indirect = fl::IndirectLight::Builder().irradiance(1, &sh).intensity(1.0f).build(*engine);
    scene->setIndirectLight(indirect);
  }
}

void RenderDevice::Impl::SyncCamera(Camera& c) {
  detail::CameraProxy* p = c.proxy().get();
  if (!p) {
    p = new detail::CameraProxy;
    p->entity = utils::EntityManager::get().create();
    p->camera = engine->createCamera(p->entity);
    p->camera->setExposure(1.0f);
    p->view = engine->createView();
    p->view->setScene(scene);
    p->view->setCamera(p->camera);
    p->view->setShadowingEnabled(p->shadows);
    p->view->setDithering(fl::View::Dithering::NONE);
    c.proxy().set(p);
  }
  const Rect r = c.rect;
  const float x0 = Mathf::Clamp01(r.x), y0 = Mathf::Clamp01(r.y);
  const float x1 = Mathf::Clamp01(r.x + r.width), y1 = Mathf::Clamp01(r.y + r.height);
  const int vx = int(std::lround(x0 * float(width))), vy = int(std::lround(y0 * float(height)));
  const int vw = std::max(1, int(std::lround((x1 - x0) * float(width)))),
            vh = std::max(1, int(std::lround((y1 - y0) * float(height))));
  // A camera drawn at fewer pixels draws into its own target with no effects (the effects' pass
  // scales the picture up itself).
  const float share = Mathf::Clamp(c.renderScale, 0.5f, 1.0f);
  MobilePostProcessing* pp = c.GetComponent<MobilePostProcessing>();
  const bool on =
      pp && (postOverride ? *postOverride && pp->gameObject().activeInHierarchy() : pp->isActiveAndEnabled());
  const fl::Viewport onScreen{vx, vy, uint32_t(vw), uint32_t(vh)};
  if (share < 0.999f && !on)
    ScaleCamera(*p, uint32_t(std::max(1L, std::lround(float(vw) * share))),
                uint32_t(std::max(1L, std::lround(float(vh) * share))), onScreen);
  else
    DropScaledTarget(*p);
  if (!p->target) p->view->setViewport(onScreen);
  const double nearPlane = std::max(0.01f, c.nearClipPlane);
  const double farPlane = std::max(float(nearPlane) + 0.01f, c.farClipPlane);
  p->camera->setProjection(Mathf::Clamp(c.fieldOfView, 1.0f, 179.0f), double(vw) / double(vh), nearPlane,
                           farPlane, fl::Camera::Fov::VERTICAL);
  const Transform& t = c.transform();
  p->camera->setModelMatrix(ToFl(TRS(t.position(), t.rotation(), Vec3::one)));
  p->view->setVisibleLayers(
      0xff, c.clearFlags == CameraClearFlags::Skybox ? (kSceneLayer | kSkyLayer) : kSceneLayer);
  // Each view fits and draws its own shadow maps over every caster in the scene: a camera that
  // needs no shadows skips that work altogether.
  if (p->shadows != c.renderShadows) {
    p->shadows = c.renderShadows;
    p->view->setShadowingEnabled(p->shadows);
  }

  fl::View::FogOptions fog;
  fog.enabled = RenderSettings::fog;
  fog.color = Linear3(RenderSettings::fogColor);
  fog.density = std::max(0.0f, RenderSettings::fogDensity);
  fog.distance = std::max(0.0f, RenderSettings::fogStartDistance);
  fog.height = -1000.0f;
  fog.heightFalloff = 0.0001f;
  fog.maximumOpacity = 1.0f;
  p->view->setFogOptions(fog);

  // Post-processing from the camera's MobilePostProcessing while it is enabled.
  // Without it the view skips Filament's post-processing pass altogether: colours go straight to
  // the window (no tone mapping, as authored), and it is much cheaper on software GPUs.
  //
  // With it, the colour pass is multisampled (2 samples). Drawn straight into the single-sampled
  // texture the post-processing passes read, Mesa's llvmpipe hands that texture back as the
  // stale contents of its 64 × 64 tiles (coloured tile noise, whatever the colour buffer format,
  // tone mapping, dithering or FXAA setting); resolved into it from a multisampled buffer it
  // holds the frame. Dithering is off so that frames are reproducible.
  if (p->postProcessing != on) {
    p->postProcessing = on;
    p->view->setPostProcessingEnabled(on);
    p->view->setSampleCount(on ? kPostProcessingSamples : 1);
  }
  fl::View::BloomOptions bloom;
  bloom.enabled = on && pp->bloom;
  if (on) {
    bloom.strength = Mathf::Clamp01(pp->bloomIntensity);
    bloom.levels = uint8_t(std::clamp(pp->bloomLevels, 3, 12));
    bloom.resolution = uint32_t(std::clamp(pp->bloomResolution, 1 << bloom.levels, 4096));
  }
  p->view->setBloomOptions(bloom);
  // A fixed share of the pixels: the same smallest and largest scale.
  fl::View::DynamicResolutionOptions scale;
  scale.enabled = on && pp->renderScale < 1.0f;
  if (scale.enabled) scale.minScale = scale.maxScale = float2(Mathf::Clamp(pp->renderScale, 0.5f, 1.0f));
  p->view->setDynamicResolutionOptions(scale);
  fl::View::VignetteOptions vig;
  vig.enabled = on && pp->vignette;
  if (on) {
    vig.midPoint = Mathf::Clamp01(1.0f - pp->vignetteIntensity);
    vig.color = Linear4(pp->vignetteColor);
  }
  p->view->setVignetteOptions(vig);
  p->view->setAntiAliasing(on && pp->fxaa ? fl::View::AntiAliasing::FXAA : fl::View::AntiAliasing::NONE);
  if (on && pp->colorGrading) {
    if (!p->grading || p->gradingContrast != pp->contrast || p->gradingSaturation != pp->saturation) {
      if (p->grading) engine->destroy(p->grading);
      p->gradingContrast = pp->contrast;
      p->gradingSaturation = pp->saturation;
      p->grading = fl::ColorGrading::Builder()
                       .toneMapping(fl::ColorGrading::ToneMapping::FILMIC)
                       .contrast(Mathf::Clamp(pp->contrast, 0.0f, 2.0f))
                       .saturation(Mathf::Clamp(pp->saturation, 0.0f, 2.0f))
                       .build(*engine);
    }
    p->view->setColorGrading(p->grading);
  } else {
    p->view->setColorGrading(linearGrading);
  }
}

void RenderDevice::Impl::ScaleCamera(detail::CameraProxy& p, uint32_t w, uint32_t h,
                                     const fl::Viewport& onScreen) {
  if (!quadVertices) {
    struct QuadVertex {
      float2 position;
      float2 uv;
      fl::math::half4 colour;
    };
    // The target's rows come back top-down, as the screenshots' do.
    static const QuadVertex kQuad[4] = {{{-1, -1}, {0, 1}, fl::math::half4(1)},
                                        {{1, -1}, {1, 1}, fl::math::half4(1)},
                                        {{1, 1}, {1, 0}, fl::math::half4(1)},
                                        {{-1, 1}, {0, 0}, fl::math::half4(1)}};
    static const uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    quadVertices = fl::VertexBuffer::Builder()
                       .vertexCount(4)
                       .bufferCount(1)
                       .attribute(fl::VertexAttribute::POSITION, 0, fl::VertexBuffer::AttributeType::FLOAT2,
                                  offsetof(QuadVertex, position), sizeof(QuadVertex))
                       .attribute(fl::VertexAttribute::UV0, 0, fl::VertexBuffer::AttributeType::FLOAT2,
                                  offsetof(QuadVertex, uv), sizeof(QuadVertex))
                       .attribute(fl::VertexAttribute::COLOR, 0, fl::VertexBuffer::AttributeType::HALF4,
                                  offsetof(QuadVertex, colour), sizeof(QuadVertex))
                       .build(*engine);
    quadVertices->setBufferAt(*engine, 0, fl::VertexBuffer::BufferDescriptor(kQuad, sizeof kQuad));
    quadIndices = fl::IndexBuffer::Builder()
                      .indexCount(6)
                      .bufferType(fl::IndexBuffer::IndexType::USHORT)
                      .build(*engine);
    quadIndices->setBuffer(*engine, fl::IndexBuffer::BufferDescriptor(kQuadIndices, sizeof kQuadIndices));
  }
  if (!p.blit) {
    p.blitScene = engine->createScene();
    p.blitCameraEntity = utils::EntityManager::get().create();
    p.blitCamera = engine->createCamera(p.blitCameraEntity);
    p.blitCamera->setProjection(fl::Camera::Projection::ORTHO, -1, 1, -1, 1, 0, 2);
    p.blitCamera->setModelMatrix(mat4f::translation(float3(0, 0, 1)));
    p.blitMaterial = materials[int(MaterialShader::Unlit)]->createInstance("Scaled camera");
    p.blitMaterial->setParameter("baseColor", fl::RgbaType::LINEAR, float4(1));
    p.blitMaterial->setParameter("uvScale", float2(1));
    p.blitQuad = utils::EntityManager::get().create();
    fl::RenderableManager::Builder(1)
        .boundingBox({{0, 0, 0}, {1, 1, 1}})
        .culling(false)
        .castShadows(false)
        .receiveShadows(false)
        .material(0, p.blitMaterial)
        .geometry(0, fl::RenderableManager::PrimitiveType::TRIANGLES, quadVertices, quadIndices, 0, 6)
        .build(*engine, p.blitQuad);
    p.blitScene->addEntity(p.blitQuad);
    p.blit = engine->createView();
    p.blit->setScene(p.blitScene);
    p.blit->setCamera(p.blitCamera);
    p.blit->setPostProcessingEnabled(false);
    p.blit->setShadowingEnabled(false);
    p.blit->setDithering(fl::View::Dithering::NONE);
  }
  p.blit->setViewport(onScreen);
  if (!p.target || p.targetWidth != w || p.targetHeight != h) {
    if (p.target) {
      engine->destroy(p.target);
      engine->destroy(p.colour);
      engine->destroy(p.depth);
    }
    p.colour = fl::Texture::Builder()
                   .width(w)
                   .height(h)
                   .levels(1)
                   .usage(fl::Texture::Usage::COLOR_ATTACHMENT | fl::Texture::Usage::SAMPLEABLE)
                   .format(fl::Texture::InternalFormat::RGBA8)
                   .build(*engine);
    p.depth = fl::Texture::Builder()
                  .width(w)
                  .height(h)
                  .levels(1)
                  .usage(fl::Texture::Usage::DEPTH_ATTACHMENT)
                  .format(fl::Texture::InternalFormat::DEPTH24)
                  .build(*engine);
    p.target = fl::RenderTarget::Builder()
                   .texture(fl::RenderTarget::AttachmentPoint::COLOR, p.colour)
                   .texture(fl::RenderTarget::AttachmentPoint::DEPTH, p.depth)
                   .build(*engine);
    p.targetWidth = w;
    p.targetHeight = h;
    const fl::TextureSampler linear{fl::TextureSampler::MinFilter::LINEAR,
                                    fl::TextureSampler::MagFilter::LINEAR,
                                    fl::TextureSampler::WrapMode::CLAMP_TO_EDGE};
    p.blitMaterial->setParameter("albedo", p.colour, linear);
    p.view->setRenderTarget(p.target);
    p.view->setViewport({0, 0, w, h});
  }
}

void RenderDevice::Impl::DropScaledTarget(detail::CameraProxy& p) {
  if (!p.target && !p.blit) return;
  if (p.target) {
    p.view->setRenderTarget(nullptr);
    engine->destroy(p.target);
    engine->destroy(p.colour);
    engine->destroy(p.depth);
    p.target = nullptr;
    p.colour = p.depth = nullptr;
    p.targetWidth = p.targetHeight = 0;
  }
  if (p.blit) {
    engine->destroy(p.blit);
    engine->getRenderableManager().destroy(p.blitQuad);
    utils::EntityManager::get().destroy(p.blitQuad);
    engine->destroy(p.blitMaterial);
    engine->destroy(p.blitScene);
    engine->destroyCameraComponent(p.blitCameraEntity);
    utils::EntityManager::get().destroy(p.blitCameraEntity);
    p.blit = nullptr;
  }
}

void RenderDevice::Impl::Purge() {
  // GPU copies nobody references any more (the cache holds the last reference).
  for (auto it = meshes.begin(); it != meshes.end();) {
    if (it->second.ref.use_count() == 1) {
      engine->destroy(it->second.vb);
      engine->destroy(it->second.ib);
      it = meshes.erase(it);
    } else {
      ++it;
    }
  }
  // Materials go before textures: erasing one drops its reference to its texture, which can then
  // be freed in the same pass.
  for (auto it = mats.begin(); it != mats.end();) {
    if (it->second.ref.use_count() == 1) {
      retiredInstances.push_back(it->second.mi);
      it = mats.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures.begin(); it != textures.end();) {
    // Textures are referenced by materials; a texture no material holds is dropped.
    if (it->second.ref.use_count() == 1) {
      bool bound = false;
      // A material that has not been synced lately may have been given another texture while its
      // instance still binds this one, so the bound pointers are checked as well.
      for (auto& [k, g] : mats) bound = bound || g.boundTexture == it->second.texture;
      if (!bound) {
        engine->destroy(it->second.texture);
        it = textures.erase(it);
        continue;
      }
    }
    ++it;
  }
}

void RenderDevice::Impl::Sync(World& world) {
  ++frame;
  Camera::allCameras(cameras);
  Vector3 camPos(0), camRight = Vec3::right, camUp = Vec3::up;
  if (Camera* main = Camera::main()) {
    camPos = main->transform().position();
    camRight = main->transform().right();
    camUp = main->transform().up();
  }
  SyncEnvironment();
  stats.renderables = 0;
  // By index: a drawable that splits its surface into tiles adds them to the list while being synced.
  auto& drawables = detail::Registry<detail::Drawable>::Items();
  // World transforms are worked out once for all the moved renderables, when committed.
  auto& tm = engine->getTransformManager();
  tm.openLocalTransformTransaction();
  for (size_t i = 0; i < drawables.size(); ++i)
    if (detail::Drawable* d = drawables[i]; d->drawWorld() == &world) {
      SyncDrawable(*d, camPos, camRight, camUp);
      if (d->proxy().get() && d->proxy().get()->inScene) ++stats.renderables;
    }
  tm.commitLocalTransformTransaction();
  // Cameras first: a light joins the scene only when it reaches one of their views.
  for (Camera* c : cameras) SyncCamera(*c);
  stats.lights = 0;
  for (Light* l : detail::Registry<Light>::Items())
    if (&l->world() == &world) {
      SyncLight(*l);
      if (l->proxy().get() && l->proxy().get()->inScene) ++stats.lights;
    }
  if (countMainView) CountMainView();
  if (frame % 120 == 0) Purge();
  // Instances swapped out this frame: every drawn renderer has moved off them by now. Hidden ones
  // still naming them are never drawn before their next sync sets the new instance.
  for (fl::MaterialInstance* mi : retiredInstances) {
    bool used = false;
    for (detail::Drawable* d : detail::Registry<detail::Drawable>::Items())
      if (d->proxy().get() && d->proxy().get()->mi == mi && d->proxy().get()->inScene) used = true;
    if (!used) engine->destroy(mi);
  }
  retiredInstances.clear();
  // Buffers a mesh outgrew this frame: every renderable drawing from them was made afresh above.
  DestroyRetiredBuffers();
}

void RenderDevice::Impl::DestroyRetiredBuffers() {
  for (fl::VertexBuffer* vb : retiredVertexBuffers) engine->destroy(vb);
  for (fl::IndexBuffer* ib : retiredIndexBuffers) engine->destroy(ib);
  retiredVertexBuffers.clear();
  retiredIndexBuffers.clear();
}

void RenderDevice::Impl::CountMainView() {
  stats.drawCalls = stats.triangles = 0;
  Camera* main = Camera::main();
  detail::CameraProxy* cp = main ? main->proxy().get() : nullptr;
  if (!cp || !cp->camera) return;
  const fl::Frustum frustum = cp->camera->getFrustum();
  auto& tm = engine->getTransformManager();
  for (detail::Drawable* d : detail::Registry<detail::Drawable>::Items()) {
    const detail::DrawProxy* p = d->proxy().get();
    if (!p || !p->inScene || !p->gpu) continue;
    const GpuMesh& g = *p->gpu;
    const filament::math::mat4f m = tm.getWorldTransform(tm.getInstance(p->entity));
    // The world box around the eight corners of the mesh's box.
    filament::math::float3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (int k = 0; k < 8; ++k) {
      const filament::math::float3 corner =
          g.box.center +
          filament::math::float3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1) * g.box.halfExtent;
      const filament::math::float4 w = m * filament::math::float4(corner, 1);
      lo = min(lo, w.xyz);
      hi = max(hi, w.xyz);
    }
    if (!frustum.intersects(fl::Box().set(lo, hi))) continue;
    ++stats.drawCalls;
    stats.triangles += g.indexCount / 3;
  }
  stats.drawCallsTotal += stats.drawCalls;
  stats.trianglesTotal += stats.triangles;
  ++stats.syncs;
}

void RenderDevice::Impl::RenderViews() {
  // The dome follows each camera; it sits well inside the far plane and is drawn first with no
  // depth, so its size does not matter beyond that.
  detail::DrawProxy* skyProxy = sky->proxy().get();
  auto& tm = engine->getTransformManager();
  auto& rm = engine->getRenderableManager();
  if (skyProxy && skyProxy->built) {
    const auto inst = rm.getInstance(skyProxy->entity);
    rm.setPriority(inst, 0);
    rm.setCulling(inst, false);
    rm.setLayerMask(inst, 0xff, kSkyLayer);
    if (skyProxy->mi) skyProxy->mi->setDepthWrite(false);
  }
  for (Camera* c : cameras) {
    detail::CameraProxy* p = c->proxy().get();
    if (!p) continue;
    const Color bg =
        c->clearFlags == CameraClearFlags::SolidColor ? c->backgroundColor : RenderSettings::horizonColor;
    skybox->setColor(Linear4(bg));
    if (skyProxy && skyProxy->built) {
      const float radius = Mathf::Clamp(c->farClipPlane * 0.5f, c->nearClipPlane * 4.0f, 500.0f);
      tm.setTransform(tm.getInstance(skyProxy->entity),
                      ToFl(TRS(c->transform().position(), Quat::identity, Vector3(radius * 2.0f))));
    }
    renderer->render(p->view);
    if (p->blit) renderer->render(p->blit);
  }
  if (g_overlayDraw) {
    overlay->setViewport({0, 0, uint32_t(width), uint32_t(height)});
    g_overlayDraw(engine, overlay);
    renderer->render(overlay);
  }
}

// ---- public face ----

std::unique_ptr<RenderDevice> RenderDevice::Create(void* nativeWindow, int width, int height,
                                                   std::string& error) {
  if (g_device) {
    error = "a renderer is already running";
    return nullptr;
  }
  std::unique_ptr<RenderDevice> d(new RenderDevice);
  d->impl_ = std::make_unique<Impl>();
  d->impl_->width = std::max(1, width);
  d->impl_->height = std::max(1, height);
  g_impl = d->impl_.get();
  g_device = d.get();
  if (!d->impl_->Init(nativeWindow, error)) {
    d.reset();
    return nullptr;
  }
  return d;
}

RenderDevice::~RenderDevice() {
  // Shutdown runs while g_impl is still set, so a proxy released in the meantime still reaches the
  // engine.
  if (impl_) impl_->Shutdown();
  if (g_device == this) {
    g_device = nullptr;
    g_impl = nullptr;
  }
}

RenderDevice* RenderDevice::Current() noexcept { return g_device; }
filament::Engine* RenderDevice::engine() noexcept { return impl_->engine; }
filament::Renderer* RenderDevice::renderer() noexcept { return impl_->renderer; }
filament::View* RenderDevice::overlayView() noexcept { return impl_->overlay; }

void RenderDevice::Resize(int width, int height) {
  // Only the size is recorded; the viewports are worked out from it in the next frame.
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

void RenderDevice::Sync(World& world) { impl_->Sync(world); }

// Returns true only when a frame was drawn. Sync runs even if the frame is then skipped, so the
// scene keeps up with the world.
bool RenderDevice::DrawFrame(World& world) {
  impl_->Sync(world);
  // RenderViews and endFrame may follow only after beginFrame returned true; false means that the
  // GPU is behind.
  if (!impl_->renderer->beginFrame(impl_->swapChain)) {
    if (impl_->skipWhenBehind) {
      ++impl_->stats.framesSkipped;
      return false;
    }
    // Wait until the GPU has taken the oldest frame in flight (not for all of them, which would
    // stop it overlapping with the next frame's simulation), up to a second, then for everything.
    bool began = false;
    // 4000 waits of 250 microseconds make up the one second.
    for (int i = 0; i < 4000 && !began; ++i) {
      std::this_thread::sleep_for(std::chrono::microseconds(250));
      began = impl_->renderer->beginFrame(impl_->swapChain);
    }
    if (!began) {
      impl_->engine->flushAndWait();
      began = impl_->renderer->beginFrame(impl_->swapChain);
    }
    if (!began) {
      ++impl_->stats.framesSkipped;
      return false;
    }
  }
  impl_->RenderViews();
  impl_->renderer->endFrame();
  return true;
}

void RenderDevice::Finish() { impl_->engine->flushAndWait(); }
void RenderDevice::set_skipFramesWhenBehind(bool skip) noexcept { impl_->skipWhenBehind = skip; }
void RenderDevice::set_postProcessingOverride(std::optional<bool> on) noexcept { impl_->postOverride = on; }
const RenderDevice::Stats& RenderDevice::stats() const noexcept { return impl_->stats; }
void RenderDevice::set_countMainView(bool on) noexcept { impl_->countMainView = on; }

namespace {
// Encodes in memory, then writes and closes the file checking each step: a full disk shows only
// when the buffered bytes reach it.
bool WritePng(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h, std::string& why) {
  int size = 0;
  unsigned char* png = stbi_write_png_to_mem(rgba.data(), w * 4, w, h, 4, &size);
  if (!png) {
    why = "the image could not be encoded";
    return false;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    why = std::string("the file could not be opened (") + std::strerror(errno) + ")";
    STBIW_FREE(png);
    return false;
  }
  bool ok = std::fwrite(png, 1, size_t(size), f) == size_t(size);
  int err = ok ? 0 : errno;
  ok = std::fflush(f) == 0 && ok;
  if (!ok && err == 0) err = errno;
  ok = std::fclose(f) == 0 && ok;
  if (!ok && err == 0) err = errno;
  STBIW_FREE(png);
  if (!ok) why = std::string("the file could not be written (") + std::strerror(err) + ")";
  return ok;
}
}  // namespace

bool RenderDevice::SaveScreenshot(World& world, const std::string& path) {
  Impl& d = *impl_;
  d.Sync(world);
  bool began = false;
  for (int attempt = 0; attempt < 20 && !began; ++attempt) {
    began = d.renderer->beginFrame(d.swapChain);
    if (!began) d.engine->flushAndWait();
  }
  if (!began) {
    Log("Screenshot not saved to " + path + ": the GPU did not start a frame");
    return false;
  }
  d.RenderViews();
  const uint32_t w = uint32_t(d.width), h = uint32_t(d.height);
  const size_t bytes = size_t(w) * h * 4;
  // The driver writes the pixels whenever it gets to the read: the buffer is shared with the
  // callback, so a read that arrives after we gave up writes into memory that is still ours.
  struct ReadBack {
    std::vector<uint8_t> pixels;
    std::atomic<bool> done{false};
  };
  auto shared = std::make_shared<ReadBack>();
  shared->pixels.resize(bytes);
  d.renderer->readPixels(
      0, 0, w, h,
      fl::backend::PixelBufferDescriptor(
          shared->pixels.data(), bytes, fl::backend::PixelDataFormat::RGBA, fl::backend::PixelDataType::UBYTE,
          [](void*, size_t, void* user) {
            auto* owner = static_cast<std::shared_ptr<ReadBack>*>(user);
            (*owner)->done = true;
            delete owner;
          },
          new std::shared_ptr<ReadBack>(shared)));
  ReadBack& rb = *shared;
  d.renderer->endFrame();
  d.engine->flushAndWait();
  for (int i = 0; i < 10 && !rb.done; ++i) {
    if (d.renderer->beginFrame(d.swapChain)) d.renderer->endFrame();
    d.engine->flushAndWait();
  }
  if (!rb.done) {
    Log("Screenshot not saved to " + path + ": the frame was not read back");
    return false;
  }
  for (size_t i = 3; i < bytes; i += 4) rb.pixels[i] = 255;  // the window has no alpha
  std::string why;
  if (!WritePng(path, rb.pixels, int(w), int(h), why)) {
    Log("Screenshot not saved to " + path + ": " + why);
    return false;
  }
  Log("Screenshot saved to " + path);
  return true;
}

// ---- hooks used by components and the render system ----

namespace detail {
void ReleaseProxy(ProxySlot<DrawProxy>& slot) {
  if (DrawProxy* p = slot.get()) {
    if (g_impl)
      g_impl->DestroyDraw(p);
    else
      delete p;
    slot.set(nullptr);
  }
}
void ReleaseProxy(ProxySlot<CameraProxy>& slot) {
  if (CameraProxy* p = slot.get()) {
    if (g_impl)
      g_impl->DestroyCamera(p);
    else
      delete p;
    slot.set(nullptr);
  }
}
void ReleaseProxy(ProxySlot<LightProxy>& slot) {
  if (LightProxy* p = slot.get()) {
    if (g_impl)
      g_impl->DestroyLight(p);
    else
      delete p;
    slot.set(nullptr);
  }
}
}  // namespace detail

// draw is called in each drawn frame after the camera views; release is called once by Shutdown,
// with the engine still running.
void RenderSystem::SetOverlayCallback(OverlayCallback draw, OverlayRelease release) {
  g_overlayDraw = std::move(draw);
  g_overlayRelease = std::move(release);
}

RenderSystem& RenderSystem::Ensure(World& world) {
  // An existing system is reused, so that repeated calls do not make the world draw more than once
  // per frame.
  if (RenderSystem* s = world.GetSystem<RenderSystem>()) return *s;
  return world.AddSystem<RenderSystem>();
}

void RenderSystem::OnRender() {
  RenderDevice* device = RenderDevice::Current();
  World* world = World::Current();
  if (!device || !world) return;
  // Skipped frames are not counted.
  if (device->DrawFrame(*world)) ++framesDrawn_;
}

}  // namespace rl

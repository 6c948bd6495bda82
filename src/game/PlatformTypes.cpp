// Scene-file registration of the rendering, audio, animation and UI components (physics is in
// PlatformPhysicsTypes.cpp). See PlatformTypes.h for how pointer-held members appear in a file.
#include "game/PlatformTypes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/HumanBodyBones.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Event.h"
#include "platform/data/SceneFile.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Terrain.h"
#include "platform/render/TerrainData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransformData.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/WorldText.h"

namespace redline {

namespace {

using namespace rl;
using platform_types_detail::RegisterSharedRecord;

// ---------------- rendering ----------------

void RegisterRenderEnums(TypeRegistry& r) {
  r.Enum<CameraClearFlags>("CameraClearFlags", [](auto& e) {
    e.Value("Skybox", CameraClearFlags::Skybox);
    e.Value("SolidColor", CameraClearFlags::SolidColor);
  });
  r.Enum<LightType>("LightType", [](auto& e) {
    e.Value("Spot", LightType::Spot);
    e.Value("Directional", LightType::Directional);
    e.Value("Point", LightType::Point);
  });
  r.Enum<LightShadows>("LightShadows", [](auto& e) {
    e.Value("None", LightShadows::None);
    e.Value("Hard", LightShadows::Hard);
    e.Value("Soft", LightShadows::Soft);
  });
  r.Enum<ShadowCastingMode>("ShadowCastingMode", [](auto& e) {
    e.Value("Off", ShadowCastingMode::Off);
    e.Value("On", ShadowCastingMode::On);
  });
  r.Enum<MaterialShader>("MaterialShader", [](auto& e) {
    e.Value("Lit", MaterialShader::Lit);
    e.Value("LitVertexColor", MaterialShader::LitVertexColor);
    e.Value("Unlit", MaterialShader::Unlit);
    e.Value("TransparentVertexColor", MaterialShader::TransparentVertexColor);
    e.Value("Particle", MaterialShader::Particle);
  });
  // This list serves twice. It describes the enum itself, and RegisterMeshPrimitiveField copies it
  // to name the meshes a MeshFilter can use, so a primitive added here also becomes available to
  // that field. Quad has to stay the highest value, because kPrimitiveCount is worked out from it.
  r.Enum<PrimitiveType>("PrimitiveType", [](auto& e) {
    e.Value("Sphere", PrimitiveType::Sphere);
    e.Value("Capsule", PrimitiveType::Capsule);
    e.Value("Cylinder", PrimitiveType::Cylinder);
    e.Value("Cube", PrimitiveType::Cube);
    e.Value("Plane", PrimitiveType::Plane);
    e.Value("Quad", PrimitiveType::Quad);
  });
  r.Enum<ParticleSystemSimulationSpace>("ParticleSystemSimulationSpace", [](auto& e) {
    e.Value("Local", ParticleSystemSimulationSpace::Local);
    e.Value("World", ParticleSystemSimulationSpace::World);
  });
  r.Enum<ParticleSystemShapeType>("ParticleSystemShapeType", [](auto& e) {
    e.Value("Cone", ParticleSystemShapeType::Cone);
    e.Value("Sphere", ParticleSystemShapeType::Sphere);
  });
}

// A MeshFilter's mesh in a file: the name of a shared built-in primitive ("None" for no mesh).
// Meshes built at run time have no name and are written as "None".
constexpr int kPrimitiveCount = int(PrimitiveType::Quad) + 1;

// Turns the mesh pointer into a number for saving. The argument is the address of the shared_ptr
// member itself, not of the mesh or of the component that owns it.
int64_t GetPrimitive(const void* p) {
  const auto& mesh = *static_cast<const std::shared_ptr<Mesh>*>(p);
  // -1 is the number that RegisterMeshPrimitiveField pairs with "None".
  if (!mesh) return -1;
  // Compares pointers, not vertices, so it finds a mesh that is the shared built-in object and not
  // a copy with the same shape. The cast needs the enum's values to run from 0 without gaps.
  for (int i = 0; i < kPrimitiveCount; ++i)
    if (mesh == Mesh::Primitive(PrimitiveType(i))) return i;
  // A mesh built at run time ends up here and gets the same -1 as an empty pointer. Saving such a
  // filter and loading it again therefore leaves it with no mesh.
  return -1;
}

// The reverse of GetPrimitive. Numbers outside the primitives, -1 for "None" among them, clear the
// pointer. A valid number assigns the pointer from Mesh::Primitive, so filters that use the same
// primitive refer to one mesh, and editing its data through one of them would show in the others.
void SetPrimitive(void* p, int64_t v) {
  auto& mesh = *static_cast<std::shared_ptr<Mesh>*>(p);
  if (v < 0 || v >= kPrimitiveCount)
    mesh = nullptr;
  else
    mesh = Mesh::Primitive(PrimitiveType(v));
}

// Makes a shared_ptr to a Mesh look like an enum to the scene reader. It fills in the type
// description by hand, because the value in the file is a name while the member is a pointer, and
// the two functions above convert between them.
void RegisterMeshPrimitiveField() {
  // This is a reference to the description kept for the pointer type, so the edits below take
  // effect in place and reach MeshFilter's sharedMesh field.
  ValueType& t = detail::MutableRecordType<std::shared_ptr<Mesh>>();
  // Makes a repeated call harmless: the description is filled once and then left as it is.
  if (t.registered) return;
  t.registered = true;
  t.kind = ValueKind::Enum;
  t.name = "PrimitiveType";
  // The range begins at -1, not 0, so that "None" counts as a legal value.
  t.minInt = -1;
  t.maxInt = kPrimitiveCount - 1;
  t.getInt = &GetPrimitive;
  t.setInt = &SetPrimitive;
  t.enumValues = {{"None", -1}};
  // The names are copied at this moment, not looked up later. RegisterRenderEnums must have run by
  // now, or "None" would be the sole name a file could use for a mesh.
  for (const auto& v : ValueTypeOf<PrimitiveType>::Get().enumValues) t.enumValues.push_back(v);
}

// Terrain grids from a file. Every write keeps the arrays at least as long as the sizes promise,
// so a file giving a larger resolution than heights (or more layers than weights) reads as zeros
// instead of reading past the data.
constexpr int64_t kMaxHeightmapResolution = 4097;
// Both limits bound the memory a file can ask for with one small number. A height grid of 4097 by
// 4097 has 16,785,409 floats, about 64 MiB. A weight grid of 2048 by 2048 has 4,194,304 floats, 16
// MiB, for each terrain layer.
constexpr int64_t kMaxAlphamapSize = 2048;

// Restores the length rule after any write to a size or a list. It grows the arrays and does not
// shrink them, so data beyond what the sizes call for is kept. The sizes must not be negative,
// since the conversion to size_t would turn them into huge counts; TerrainSize sets the lower
// bound of 0 for that reason.
void FitGrids(TerrainData& d) {
  const size_t heights = size_t(d.heightmapResolution) * size_t(d.heightmapResolution);
  // With a resolution of 3 the grid needs 9 heights. If a file supplies 4, the remaining 5 become
  // 0.
  if (d.heights.size() < heights) d.heights.resize(heights, 0.0f);
  // There is one weight per cell and layer: a 2 by 2 map with 3 layers needs 12. Without layers
  // the product is 0 and nothing is added. The factors are widened before multiplying because 2048
  // x 2048 x 512 already exceeds a 32-bit int.
  const size_t weights = size_t(d.alphamapWidth) * size_t(d.alphamapHeight) * d.terrainLayers.size();
  if (d.alphamaps.size() < weights) d.alphamaps.resize(weights, 0.0f);
}

// The member is a template argument, not a parameter, so each instance is an ordinary function
// whose address fits the getInt slot, with no need to carry extra state.
template <int TerrainData::*M>
int64_t GetTerrainInt(const void* p) {
  return static_cast<const TerrainData*>(p)->*M;
}
// Stores the size and then refits the arrays, which is why the sizes cannot be registered as
// ordinary int fields. The narrowing to int loses nothing for values inside the range that
// TerrainSize declares.
template <int TerrainData::*M>
void SetTerrainInt(void* p, int64_t v) {
  auto& d = *static_cast<TerrainData*>(p);
  d.*M = int(v);
  FitGrids(d);
}

// Builds the description of one size member. To the scene reader it is an int with a range, but
// the pointer its functions receive is the whole TerrainData, because a change of size has to
// reach the arrays as well.
template <int TerrainData::*M>
ValueType TerrainSize(int64_t max) {
  ValueType t;
  t.kind = ValueKind::Int;
  t.name = "int";
  t.minInt = 0;
  t.maxInt = max;
  t.getInt = &GetTerrainInt<M>;
  t.setInt = &SetTerrainInt<M>;
  return t;
}

// Builds the description of one list member, again working on the whole TerrainData. E has to be
// given before M because the type of M depends on it.
template <class E, std::vector<E> TerrainData::*M>
ValueType TerrainList() {
  ValueType t;
  t.kind = ValueKind::List;
  t.element = &ValueTypeOf<E>::Get();
  // The element's name is read here and now, so the element type has to be registered before this
  // runs. For terrainLayers that is the TerrainLayer record at the top of RegisterTerrainData.
  t.name = "list of " + t.element->name;
  t.size = [](const void* p) { return (static_cast<const TerrainData*>(p)->*M).size(); };
  // The list can end up longer than the n asked for. With a resolution of 3, resizing heights to 4
  // cuts it to 4 and FitGrids brings it back to 9. Resizing terrainLayers can lengthen alphamaps
  // too, as the number of weights depends on the number of layers.
  t.resize = [](void* p, size_t n) {
    auto& d = *static_cast<TerrainData*>(p);
    (d.*M).resize(n);
    FitGrids(d);
  };
  // The address points into the vector's storage, so it is good only until the next write that
  // resizes that vector. The index must be below the current size.
  t.at = [](void* p, size_t i) -> void* { return &(static_cast<TerrainData*>(p)->*M)[i]; };
  return t;
}

// Appends a field to the TerrainData record directly, bypassing the field builder, since the
// builder takes a member pointer and these fields need the custom descriptions above.
void AddTerrainField(const char* name, const ValueType& type) {
  FieldInfo f;
  f.name = name;
  // Keeps the address and not a copy, so the description passed in must live as long as the record
  // does.
  f.type = &type;
  f.access = [](void* self) -> void* { return self; };  // the types above work on the whole grid
  detail::MutableRecordType<TerrainData>().fields.push_back(std::move(f));
}

// Registers the layer record, then TerrainData with one ordinary field and six hand-made ones, and
// last the shared-pointer form that a component can hold.
void RegisterTerrainData(TypeRegistry& r) {
  r.Record<TerrainLayer>("TerrainLayer", [](auto& f) {
    f.Field("name", &TerrainLayer::name);
    f.Field("diffuseColor", &TerrainLayer::diffuseColor);
    f.Field("tileSize", &TerrainLayer::tileSize);
  });
  // Without this check a second call would append the six hand-made fields again, as
  // AddTerrainField does not look for duplicates.
  if (ValueTypeOf<TerrainData>::Get().registered) return;
  // These are static because the record keeps their addresses after this function returns. As
  // plain locals they would leave it with dangling pointers.
  static const ValueType resolution = TerrainSize<&TerrainData::heightmapResolution>(kMaxHeightmapResolution);
  static const ValueType alphaWidth = TerrainSize<&TerrainData::alphamapWidth>(kMaxAlphamapSize);
  static const ValueType alphaHeight = TerrainSize<&TerrainData::alphamapHeight>(kMaxAlphamapSize);
  static const ValueType heights = TerrainList<float, &TerrainData::heights>();
  static const ValueType layers = TerrainList<TerrainLayer, &TerrainData::terrainLayers>();
  static const ValueType alphamaps = TerrainList<float, &TerrainData::alphamaps>();
  // The size member goes through the ordinary builder because FitGrids does not depend on it. This
  // call comes before the hand-made fields are appended to the same record.
  r.Record<TerrainData>("TerrainData", [](auto& f) { f.Field("size", &TerrainData::size); });
  // The length rule holds whichever of these a file fills first, because each setter and each
  // resize refits the arrays. Heights read before the resolution are kept and then padded once the
  // resolution is known.
  AddTerrainField("heightmapResolution", resolution);
  AddTerrainField("heights", heights);
  AddTerrainField("terrainLayers", layers);
  AddTerrainField("alphamapWidth", alphaWidth);
  AddTerrainField("alphamapHeight", alphaHeight);
  AddTerrainField("alphamaps", alphamaps);
  // Here the factory starts from an empty TerrainData, unlike Material, which starts from a copy
  // of a default object.
  RegisterSharedRecord<std::shared_ptr<TerrainData>>(r, "TerrainData",
                                                     [] { return std::make_shared<TerrainData>(); });
}

// A texture named by a file (PNG/JPEG/TGA): read while the scene is built; the path stays on the
// texture for saving. A file that cannot be read leaves the member empty.
bool LoadTexture(std::shared_ptr<Texture2D>& texture, const std::string& path,
                 const std::filesystem::path& file, std::string& error) {
  // Drops the old texture before anything can fail, so a failed load does not leave the previous
  // image in place under a new path.
  texture.reset();
  // An empty path means that no texture is wanted. It counts as success and leaves error
  // untouched.
  if (path.empty()) return true;
  // The two path arguments differ in use: file is the location to read from, while path is the
  // text from the scene.
  texture = Texture2D::Load(file.string());
  if (!texture) {
    // Texture2D::Load gives back nothing but a pointer here, so the reason is a fixed text.
    // LoadClip can pass on the decoder's own message instead.
    error = "not a readable image";
    return false;
  }
  // Stores the scene's own text and not the location that was opened, so saving writes back what
  // was read and the scene does not become tied to one machine's folders.
  texture->set_assetPath(path);
  return true;
}

// The saving half of LoadTexture. A missing texture gives an empty string, which LoadTexture reads
// back as no texture, so an empty member survives saving and loading.
std::string TexturePath(const std::shared_ptr<Texture2D>& texture) {
  return texture ? texture->assetPath() : std::string();
}

void RegisterRenderRecords(TypeRegistry& r) {
  // The pair of functions is attached to the pointer type and not to a particular field, so a
  // member of this type needs no loading code of its own.
  r.LoadedAsset<std::shared_ptr<Texture2D>>("texture", &TexturePath, &LoadTexture);
  r.Record<Rect>("Rect", [](auto& f) {
    f.Field("x", &Rect::x);
    f.Field("y", &Rect::y);
    f.Field("width", &Rect::width);
    f.Field("height", &Rect::height);
  });
  r.Record<Material>("Material", [](auto& f) {
    f.Field("name", &Material::name);
    f.Field("shader", &Material::shader);
    f.Field("color", &Material::color);
    f.Field("mainTextureScale", &Material::mainTextureScale);
    f.Field("roughness", &Material::roughness);
    f.Field("metallic", &Material::metallic);
  });
  // The factory copies the default material, so a new one starts with usable values and can be
  // recoloured without changing Material::Default() or the other objects that use it.
  RegisterSharedRecord<std::shared_ptr<Material>>(
      r, "Material", [] { return std::make_shared<Material>(*Material::Default()); });
  RegisterMeshPrimitiveField();
  // The particle settings are split into three records, MainModule, EmissionModule and
  // ShapeModule. ParticleSystem exposes them as its main, emission and shape fields, so in a file
  // these settings are nested one level below the component.
  r.Record<ParticleSystem::MainModule>("MainModule", [](auto& f) {
    using M = ParticleSystem::MainModule;
    f.Field("duration", &M::duration);
    f.Field("loop", &M::loop);
    f.Field("startLifetime", &M::startLifetime);
    f.Field("startSpeed", &M::startSpeed);
    f.Field("startSize", &M::startSize);
    f.Field("startColor", &M::startColor);
    f.Field("gravityModifier", &M::gravityModifier);
    f.Field("maxParticles", &M::maxParticles);
    f.Field("playOnAwake", &M::playOnAwake);
    f.Field("simulationSpace", &M::simulationSpace);
    f.Field("endSizeMultiplier", &M::endSizeMultiplier);
    f.Field("endAlphaMultiplier", &M::endAlphaMultiplier);
  });
  r.Record<ParticleSystem::EmissionModule>("EmissionModule", [](auto& f) {
    f.Field("enabled", &ParticleSystem::EmissionModule::enabled);
    f.Field("rateOverTime", &ParticleSystem::EmissionModule::rateOverTime);
  });
  r.Record<ParticleSystem::ShapeModule>("ShapeModule", [](auto& f) {
    f.Field("shapeType", &ParticleSystem::ShapeModule::shapeType);
    f.Field("angle", &ParticleSystem::ShapeModule::angle);
    f.Field("radius", &ParticleSystem::ShapeModule::radius);
  });
  RegisterTerrainData(r);
}

void RegisterRenderComponents(TypeRegistry& r) {
  r.Component<Camera>("Camera", [](auto& f) {
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearClipPlane", &Camera::nearClipPlane);
    f.Field("farClipPlane", &Camera::farClipPlane);
    f.Field("depth", &Camera::depth);
    f.Field("rect", &Camera::rect);
    f.Field("clearFlags", &Camera::clearFlags);
    f.Field("backgroundColor", &Camera::backgroundColor);
    f.Field("renderShadows", &Camera::renderShadows);
    f.Field("renderScale", &Camera::renderScale);
  });
  r.Component<Light>("Light", [](auto& f) {
    f.Field("type", &Light::type);
    f.Field("color", &Light::color);
    f.Field("intensity", &Light::intensity);
    f.Field("range", &Light::range);
    f.Field("spotAngle", &Light::spotAngle);
    f.Field("shadows", &Light::shadows);
  });
  // The field is declared like any other, yet a file gives it a primitive's name, because
  // RegisterMeshPrimitiveField has changed how this pointer type is described.
  r.Component<MeshFilter>("MeshFilter", [](auto& f) { f.Field("sharedMesh", &MeshFilter::sharedMesh); });
  r.Component<MeshRenderer>("MeshRenderer", [](auto& f) {
    f.Field("sharedMaterial", &MeshRenderer::sharedMaterial);
    f.Field("shadowCastingMode", &MeshRenderer::shadowCastingMode);
    f.Field("receiveShadows", &MeshRenderer::receiveShadows);
  });
  r.Component<MobilePostProcessing>("MobilePostProcessing", [](auto& f) {
    f.Field("bloom", &MobilePostProcessing::bloom);
    f.Field("bloomIntensity", &MobilePostProcessing::bloomIntensity);
    f.Field("vignette", &MobilePostProcessing::vignette);
    f.Field("vignetteIntensity", &MobilePostProcessing::vignetteIntensity);
    f.Field("vignetteColor", &MobilePostProcessing::vignetteColor);
    f.Field("fxaa", &MobilePostProcessing::fxaa);
    f.Field("colorGrading", &MobilePostProcessing::colorGrading);
    f.Field("contrast", &MobilePostProcessing::contrast);
    f.Field("bloomResolution", &MobilePostProcessing::bloomResolution);
    f.Field("bloomLevels", &MobilePostProcessing::bloomLevels);
    f.Field("renderScale", &MobilePostProcessing::renderScale);
    f.Field("saturation", &MobilePostProcessing::saturation);
  });
  r.Component<ParticleSystem>("ParticleSystem", [](auto& f) {
    f.Field("main", &ParticleSystem::main);
    f.Field("emission", &ParticleSystem::emission);
    f.Field("shape", &ParticleSystem::shape);
    f.Field("randomSeed", &ParticleSystem::randomSeed);
    f.Field("material", &ParticleSystem::material);
    f.Operation("Play", &ParticleSystem::Play);
    f.Operation("Stop", &ParticleSystem::Stop);
    f.Operation("Clear", &ParticleSystem::Clear);
    f.Operation("Emit", &ParticleSystem::Emit);
  });
  r.Component<Terrain>("Terrain", [](auto& f) {
    f.Field("terrainData", &Terrain::terrainData);
    f.Field("castShadows", &Terrain::castShadows);
    f.Field("materialTemplate", &Terrain::materialTemplate);
  });
}

// ---------------- audio ----------------

// A clip named by a file: read while the scene is built; the path stays on the clip for saving.
// A file that cannot be read leaves the source without a clip.
bool LoadClip(std::shared_ptr<AudioClip>& clip, const std::string& path, const std::filesystem::path& file,
              std::string& error) {
  // Follows the same steps as LoadTexture: clear first, accept an empty path, then read from file
  // and remember path.
  clip.reset();
  if (path.empty()) return true;
  // Load writes the reason for a failure straight into error, which is why the next line can
  // return without setting it.
  clip = AudioClip::Load(file, error);
  if (!clip) return false;
  clip->set_assetPath(path);
  return true;
}

// The saving half of LoadClip, with an empty string standing for no clip.
std::string ClipPath(const std::shared_ptr<AudioClip>& clip) {
  return clip ? clip->assetPath() : std::string();
}

// Besides the components, this sets up clip loading and a check on the data files under audio.
// That check looks at files whether or not a scene names them, while LoadClip sees just the ones a
// scene asks for.
void RegisterAudioComponents(TypeRegistry& r) {
  r.LoadedAsset<std::shared_ptr<AudioClip>>("audio clip", &ClipPath, &LoadClip);
  // Every clip under audio/ (the build's synthesised ones too) must decode.
  RegisterDataFileCheck("audio", {".wav", ".ogg"},
                        [](const std::filesystem::path& file, const std::string& label) {
                          // One entry is added per problem, so an empty list means the file
                          // passed.
                          std::vector<std::string> faults;
                          std::string error;
                          // The clip is decoded only to see whether it can be; the result is a
                          // temporary and is released at once.
                          if (!AudioClip::Load(file, error))
                            faults.push_back(label + ": cannot be read as a sound clip: " + error);
                          return faults;
                        });
  r.Component<AudioSource>("AudioSource", [](auto& f) {
    f.Field("clip", &AudioSource::clip);
    f.Field("loop", &AudioSource::loop);
    f.Field("volume", &AudioSource::volume);
    f.Field("pitch", &AudioSource::pitch);
    f.Field("spatialBlend", &AudioSource::spatialBlend);
    f.Field("minDistance", &AudioSource::minDistance);
    f.Field("maxDistance", &AudioSource::maxDistance);
    f.Field("playOnAwake", &AudioSource::playOnAwake);
    f.Field("mute", &AudioSource::mute);
    f.Field("ignoreListenerPause", &AudioSource::ignoreListenerPause);
    f.Operation("Play", &AudioSource::Play);
    f.Operation("Stop", &AudioSource::Stop);
    f.Operation("Pause", &AudioSource::Pause);
    f.Operation("UnPause", &AudioSource::UnPause);
  });
  // Registered with no fields, so that a file can place a listener on an object by name; there is
  // nothing to set on it.
  r.Component<AudioListener>("AudioListener", [](auto&) {});
}

// ---------------- animation ----------------

void RegisterAnimTypes(TypeRegistry& r) {
  // The names come from HumanBoneName and are not typed out here, so a bone added to the enum, its
  // name function and kHumanBoneCount needs no change in this place. The loop relies on the values
  // running from 0 to kHumanBoneCount - 1.
  r.Enum<HumanBodyBones>("HumanBodyBones", [](auto& e) {
    for (int i = 0; i < kHumanBoneCount; ++i)
      e.Value(std::string(HumanBoneName(HumanBodyBones(i))), HumanBodyBones(i));
  });
  // boneNames lists the rig's object names in HumanBodyBones order ("" for a missing bone).
  r.Record<Avatar>("Avatar", [](auto& f) { f.Field("boneNames", &Avatar::boneNames); });
  r.Enum<PlayState>("PlayState", [](auto& e) {
    e.Value("Stopped", PlayState::Stopped);
    e.Value("Playing", PlayState::Playing);
    e.Value("Paused", PlayState::Paused);
  });
  r.Enum<DirectorWrapMode>("DirectorWrapMode", [](auto& e) {
    e.Value("Hold", DirectorWrapMode::Hold);
    e.Value("Loop", DirectorWrapMode::Loop);
    e.Value("None", DirectorWrapMode::None);
  });
  // This enum is nested in ActivationTrack, but its registered name leaves the outer class out.
  r.Enum<ActivationTrack::PostPlayback>("PostPlayback", [](auto& e) {
    e.Value("LeaveAsIs", ActivationTrack::PostPlayback::LeaveAsIs);
    e.Value("Active", ActivationTrack::PostPlayback::Active);
    e.Value("Inactive", ActivationTrack::PostPlayback::Inactive);
    e.Value("Revert", ActivationTrack::PostPlayback::Revert);
  });
  // Each instance of the TimelineKey template is a type of its own and needs its own record. The
  // names PositionKey and RotationKey tell them apart in a file, although their fields are called
  // the same.
  r.Record<TimelineKey<Vector3>>("PositionKey", [](auto& f) {
    f.Field("time", &TimelineKey<Vector3>::time);
    f.Field("value", &TimelineKey<Vector3>::value);
  });
  r.Record<TimelineKey<Quaternion>>("RotationKey", [](auto& f) {
    f.Field("time", &TimelineKey<Quaternion>::time);
    f.Field("value", &TimelineKey<Quaternion>::value);
  });
  // The timeline is registered from the inside out: keys, then the tracks that hold them, and
  // finally the director that holds the tracks.
  r.Record<TransformTrack>("TransformTrack", [](auto& f) {
    f.Field("target", &TransformTrack::target);
    f.Field("local", &TransformTrack::local);
    f.Field("position", &TransformTrack::position);
    f.Field("rotation", &TransformTrack::rotation);
  });
  r.Record<ActivationClip>("ActivationClip", [](auto& f) {
    f.Field("start", &ActivationClip::start);
    f.Field("end", &ActivationClip::end);
  });
  r.Record<ActivationTrack>("ActivationTrack", [](auto& f) {
    f.Field("target", &ActivationTrack::target);
    f.Field("clips", &ActivationTrack::clips);
    f.Field("postPlayback", &ActivationTrack::postPlayback);
  });

  // The controller is a loaded asset held by pointer; it is given from code.
  r.Component<Animator>("Animator", [](auto& f) {
    f.Field("avatar", &Animator::avatar);
    f.Field("speed", &Animator::speed);
    f.Operation("SetTrigger", &Animator::SetTrigger);
    f.Operation("ResetTrigger", &Animator::ResetTrigger);
    f.Operation("Rebind", &Animator::Rebind);
  });
  // Float and cue tracks call code (std::function) and are added from code.
  r.Component<PlayableDirector>("PlayableDirector", [](auto& f) {
    f.Field("duration", &PlayableDirector::duration);
    f.Field("playOnAwake", &PlayableDirector::playOnAwake);
    f.Field("extrapolationMode", &PlayableDirector::extrapolationMode);
    // Together with the activation tracks below, this lets a file describe movement and the
    // switching of objects on a timeline without code.
    f.Field("transformTracks", &PlayableDirector::transformTracks);
    f.Field("activationTracks", &PlayableDirector::activationTracks);
    f.Operation("Play", &PlayableDirector::Play);
    f.Operation("Pause", &PlayableDirector::Pause);
    f.Operation("Resume", &PlayableDirector::Resume);
    f.Operation("Stop", &PlayableDirector::Stop);
    f.Operation("Evaluate", &PlayableDirector::Evaluate);
  });
}

// ---------------- UI ----------------

template <class G>
void GraphicFields(FieldBuilder<G>& f) {
  // Shared by Image and Text. As with the collider helper, the member pointers name the base
  // class, so one list fits both.
  f.Field("color", &Graphic::color);
  f.Field("raycastTarget", &Graphic::raycastTarget);
}

// Shared by the four controls Button, Toggle, Slider and InputField. A change to a name here
// changes how all four are written in a file.
template <class S>
void SelectableFields(FieldBuilder<S>& f) {
  f.Field("interactable", &Selectable::interactable);
  f.Field("targetGraphic", &Selectable::targetGraphic);
  f.Field("normalColor", &Selectable::normalColor);
  f.Field("pressedColor", &Selectable::pressedColor);
  f.Field("disabledColor", &Selectable::disabledColor);
}

// Apart from the enums this also registers the EventTrigger.Entry record at its end, so that
// RegisterUIComponents finds everything its fields refer to already in place.
void RegisterUIEnums(TypeRegistry& r) {
  r.Enum<Canvas::ScaleMode>("ScaleMode", [](auto& e) {
    e.Value("ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize);
    e.Value("ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize);
  });
  r.Enum<Canvas::ScreenMatchMode>("ScreenMatchMode", [](auto& e) {
    e.Value("MatchWidthOrHeight", Canvas::ScreenMatchMode::MatchWidthOrHeight);
    e.Value("Expand", Canvas::ScreenMatchMode::Expand);
    e.Value("Shrink", Canvas::ScreenMatchMode::Shrink);
  });
  // The outer class is part of this name because "Type" alone would not tell a reader of the file
  // which class it belongs to.
  r.Enum<Image::Type>("Image.Type", [](auto& e) {
    e.Value("Simple", Image::Type::Simple);
    e.Value("Filled", Image::Type::Filled);
  });
  r.Enum<Image::FillMethod>("FillMethod", [](auto& e) {
    e.Value("Horizontal", Image::FillMethod::Horizontal);
    e.Value("Vertical", Image::FillMethod::Vertical);
    e.Value("Radial360", Image::FillMethod::Radial360);
  });
  r.Enum<TextAnchor>("TextAnchor", [](auto& e) {
    e.Value("UpperLeft", TextAnchor::UpperLeft);
    e.Value("UpperCenter", TextAnchor::UpperCenter);
    e.Value("UpperRight", TextAnchor::UpperRight);
    e.Value("MiddleLeft", TextAnchor::MiddleLeft);
    e.Value("MiddleCenter", TextAnchor::MiddleCenter);
    e.Value("MiddleRight", TextAnchor::MiddleRight);
    e.Value("LowerLeft", TextAnchor::LowerLeft);
    e.Value("LowerCenter", TextAnchor::LowerCenter);
    e.Value("LowerRight", TextAnchor::LowerRight);
  });
  // The name in files differs from the C++ one: Text::Overflow is known there as
  // HorizontalWrapMode, so searching the code for the file's name leads here and not to the enum.
  r.Enum<Text::Overflow>("HorizontalWrapMode", [](auto& e) {
    e.Value("Wrap", Text::Overflow::Wrap);
    e.Value("Overflow", Text::Overflow::Overflow);
    e.Value("Shrink", Text::Overflow::Shrink);
  });
  r.Enum<EventTriggerType>("EventTriggerType", [](auto& e) {
    e.Value("PointerEnter", EventTriggerType::PointerEnter);
    e.Value("PointerExit", EventTriggerType::PointerExit);
    e.Value("PointerDown", EventTriggerType::PointerDown);
    e.Value("PointerUp", EventTriggerType::PointerUp);
    e.Value("PointerClick", EventTriggerType::PointerClick);
  });
  // Pairs a kind of pointer event with the callback to run. It follows EventTriggerType, which
  // supplies the names for eventID.
  r.Record<EventTrigger::Entry>("EventTrigger.Entry", [](auto& f) {
    f.Field("eventID", &EventTrigger::Entry::eventID);
    f.Field("callback", &EventTrigger::Entry::callback);
  });
}

void RegisterUIComponents(TypeRegistry& r) {
  r.Component<RectTransformData>("RectTransformData", [](auto& f) {
    f.Field("anchorMin", &RectTransformData::anchorMin);
    f.Field("anchorMax", &RectTransformData::anchorMax);
    f.Field("pivot", &RectTransformData::pivot);
    f.Field("anchoredPosition", &RectTransformData::anchoredPosition);
    f.Field("sizeDelta", &RectTransformData::sizeDelta);
  });
  // The canvas carries its own scaler settings.
  r.Component<Canvas>("Canvas", [](auto& f) {
    f.Field("uiScaleMode", &Canvas::uiScaleMode);
    f.Field("referenceResolution", &Canvas::referenceResolution);
    f.Field("screenMatchMode", &Canvas::screenMatchMode);
    f.Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    f.Field("scaleFactor", &Canvas::scaleFactor);
    f.Field("sortingOrder", &Canvas::sortingOrder);
  });
  r.Component<Image>("Image", [](auto& f) {
    GraphicFields(f);
    f.Field("sprite", &Image::sprite);
    f.Field("type", &Image::type);
    f.Field("fillMethod", &Image::fillMethod);
    f.Field("fillOrigin", &Image::fillOrigin);
    f.Field("fillAmount", &Image::fillAmount);
    f.Field("fillClockwise", &Image::fillClockwise);
  });
  r.Component<Text>("Text", [](auto& f) {
    GraphicFields(f);
    f.Field("text", &Text::text);
    f.Field("fontSize", &Text::fontSize);
    f.Field("alignment", &Text::alignment);
    f.Field("horizontalOverflow", &Text::horizontalOverflow);
    f.Field("lineSpacing", &Text::lineSpacing);
    f.Field("font", &Text::font);
    f.Field("outlineColor", &Text::outlineColor);
    f.Field("outlineWidth", &Text::outlineWidth);
  });
  r.Component<Button>("Button", [](auto& f) {
    SelectableFields(f);
    f.Field("onClick", &Button::onClick);
  });
  // isOn and the value-changed listeners are set from code (a setter and std::function lists).
  r.Component<Toggle>("Toggle", [](auto& f) {
    SelectableFields(f);
    f.Field("graphic", &Toggle::graphic);
    f.Operation("SetIsOnWithoutNotify", &Toggle::SetIsOnWithoutNotify);
  });
  r.Component<Slider>("Slider", [](auto& f) {
    SelectableFields(f);
    f.Field("minValue", &Slider::minValue);
    f.Field("maxValue", &Slider::maxValue);
    f.Field("wholeNumbers", &Slider::wholeNumbers);
    f.Field("fillRect", &Slider::fillRect);
    f.Field("handleRect", &Slider::handleRect);
    f.Field("fillColor", &Slider::fillColor);
    // The slider's range and step mode are fields above, but its current value is not. This
    // operation is the one entry here that deals with it.
    f.Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify);
  });
  r.Component<InputField>("InputField", [](auto& f) {
    SelectableFields(f);
    // Unlike the state of a Toggle or a Slider, the text of an input field is an ordinary field,
    // so a file can give its starting content directly.
    f.Field("text", &InputField::text);
    f.Field("placeholder", &InputField::placeholder);
    f.Field("characterLimit", &InputField::characterLimit);
    f.Field("fontSize", &InputField::fontSize);
    f.Field("textColor", &InputField::textColor);
    f.Field("placeholderColor", &InputField::placeholderColor);
    f.Operation("EndEdit", &InputField::EndEdit);
  });
  r.Component<EventTrigger>("EventTrigger", [](auto& f) { f.Field("triggers", &EventTrigger::triggers); });
  // Lists its own color where Image and Text take theirs from GraphicFields, so a field added to
  // that helper does not appear on WorldText.
  r.Component<WorldText>("WorldText", [](auto& f) {
    f.Field("text", &WorldText::text);
    f.Field("fontSize", &WorldText::fontSize);
    f.Field("color", &WorldText::color);
    f.Field("offset", &WorldText::offset);
    f.Field("maxDistance", &WorldText::maxDistance);
  });
}

}  // namespace

// Runs the groups in order of dependence. The render enums must come before the render records,
// since the mesh field copies the primitive names while it is being registered. Within rendering
// and UI the components come last, after the types their fields are made of.
void RegisterPlatformTypes(rl::TypeRegistry& registry) {
  RegisterPlatformPhysicsTypes(registry);
  RegisterRenderEnums(registry);
  RegisterRenderRecords(registry);
  RegisterRenderComponents(registry);
  RegisterAudioComponents(registry);
  RegisterAnimTypes(registry);
  RegisterUIEnums(registry);
  RegisterUIComponents(registry);
}

}  // namespace redline

/*
 * Gives one wheel its skid sound, particles and skid marks to suit the ground beneath it. Start
 * finds the scene's surface table and makes the particle copies; each frame then takes the wheel's
 * ground contact, matches it against the physics materials and the terrain textures, and plays the
 * effects. ApplySurface leaves the chosen particles and flags in members that Emission reads, so
 * detection has to come first. Without a surface table the update returns at once.
 */
#include "racing/opponents/Wheels.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "audio_settings/SoundXYZ.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "racing/opponents/Skidmark.h"
#include "racing/opponents/SurfaceManager.h"

using namespace redline::audio_settings;

namespace Zelvo {

namespace {
constexpr std::string_view kInstanceSuffix = " (Instance)";
constexpr std::string_view kCloneSuffix = "(Clone)";

// The material name with the text " (Instance)" removed wherever it appears.
bool SameMaterialName(std::string_view surface, std::string_view current) {
  // Compare piecewise so no string is built per frame.
  size_t s = 0, c = 0;
  // For a surface "Gravel" and a current name "Gravel (Instance)", six letters match, the suffix
  // is skipped and both ends are reached together. The suffix is dropped only from the current
  // name, not from the table's.
  while (c < current.size()) {
    if (current.substr(c, kInstanceSuffix.size()) == kInstanceSuffix) {
      c += kInstanceSuffix.size();
      continue;
    }
    if (s >= surface.size() || surface[s] != current[c]) return false;
    ++s;
    ++c;
  }
  // Rejects a table name that goes on after the current one has ended, such as "Gravel Wet"
  // against "Gravel".
  return s == surface.size();
}

// Whether `name` is the template's name followed by "(Clone)".
bool IsCloneOf(std::string_view name, std::string_view templateName) {
  // The length is tested first, which keeps the substr offsets below within the name.
  return name.size() == templateName.size() + kCloneSuffix.size() &&
         name.substr(0, templateName.size()) == templateName &&
         name.substr(templateName.size()) == kCloneSuffix;
}
}  // namespace

// ---- start-up ----

void Wheels::Start() {
  SurfaceManager* table = world().FindObjectOfType<SurfaceManager>();
  if (!table) return;  // no surface table in this scene: the wheel stays inert
  surfaceManager = table;
  if (!wheelCollider) wheelCollider = GetComponent<rl::WheelCollider>();
  if (Skidmark* marks = world().FindObjectOfType<Skidmark>()) skidmarks = marks;
  if (rl::AudioSource* source = GetComponent<rl::AudioSource>()) {
    source->spatialBlend = 1;
    // The skid sound loops all the time and is heard or silenced through its volume alone, which
    // Emission sets.
    source->loop = true;
    skidAudioSource = source;
  }

  // Both lists may name the same template; CreateParticleInstance makes just one copy of it for
  // this wheel.
  for (const TerrainSurface& s : table->terrainSurfaceTypes) CreateParticleInstance(s.skidParticle);
  for (const PhysicMaterialSurface& s : table->physicMaterialSurface) CreateParticleInstance(s.skidParticle);

  if (rl::Terrain* active = rl::Terrain::activeTerrain()) {
    terrain = active;
    terrainData = active->terrainData;
    splatPrototypes = terrainData ? terrainData->terrainLayers : std::vector<rl::TerrainLayer>{};
  }
}

void Wheels::CreateParticleInstance(const rl::Handle<rl::GameObject>& skidParticle) {
  const rl::GameObject* source = skidParticle.get();
  if (!source) return;
  // Predicts the name the copy will get, so a repeated template is found before anything is
  // created. ApplySurface later finds the copy among the children by the same "(Clone)" ending.
  std::string name = source->name() + std::string(kCloneSuffix);
  if (std::find(wheelParticleChildren.begin(), wheelParticleChildren.end(), name) !=
      wheelParticleChildren.end())
    return;
  rl::GameObject& copy = world().Instantiate(*source, transform().position(), rl::Quat::identity);
  copy.transform().SetParent(&transform(), true);
  // With its own emission off, the system shows only the particles that Emission asks for one at a
  // time.
  if (rl::ParticleSystem* ps = copy.GetComponent<rl::ParticleSystem>()) ps->emission.enabled = false;
  wheelParticleChildren.push_back(copy.name());
}

// ---- every frame ----

void Wheels::Update() {
  if (!surfaceManager) return;
  if (rl::AudioSource* source = skidAudioSource.get(); source && !source->isPlaying()) source->Play();
  if (const rl::WheelCollider* wc = wheelCollider.get()) wc->GetGroundHit(wheelHit);
  // Terrain comes second, so where both match, its flags replace those of the physics material.
  DetectPhysicMaterial();
  DetectTerrain();
  Emission(rl::Time::deltaTime());
}

void Wheels::DetectPhysicMaterial() {
  const rl::Collider* ground = wheelHit.collider.get();
  // With no contact or no material, the surface applied last stays in force.
  if (!ground || !ground->sharedMaterial) return;
  currentPhysicMaterial = ground->sharedMaterial;
  const std::string& current = currentPhysicMaterial->name;
  for (const PhysicMaterialSurface& s : surfaceManager->physicMaterialSurface) {
    if (s.physicMaterial && SameMaterialName(s.physicMaterial->name, current)) ApplySurface(s);
  }
}

void Wheels::DetectTerrain() {
  if (!terrain) return;
  // In the air there is no collider and the last texture is kept; ground other than terrain clears
  // it.
  if (const rl::Collider* ground = wheelHit.collider.get()) {
    if (ground->gameObject().GetComponent<rl::Terrain>()) {
      const int layer = GetTerrainTexture(transform().position());
      // The range test is needed because the layer list was copied in Start, while the index comes
      // from whichever terrain is active now.
      currentTexture = layer >= 0 && layer < int(splatPrototypes.size())
                           ? splatPrototypes[size_t(layer)].diffuseTexture
                           : nullptr;
    } else {
      currentTexture = nullptr;
    }
  }
  for (const TerrainSurface& s : surfaceManager->terrainSurfaceTypes)
    if (s.texture == currentTexture) ApplySurface(s);
}

template <class Surface>
void Wheels::ApplySurface(const Surface& surface) {
  rl::AudioSource* source = skidAudioSource.get();
  // A surface without a sound or a particle template leaves the previous one in place.
  if (source && surface.skidSound) source->clip = surface.skidSound;

  if (const rl::GameObject* templ = surface.skidParticle.get()) {
    for (rl::Transform* child : transform().children())
      if (IsCloneOf(child->gameObject().name(), templ->name()))
        if (rl::ParticleSystem* ps = child->gameObject().GetComponent<rl::ParticleSystem>())
          particleToEmit = ps;
  }

  if (surface.surfaceType == SurfaceType::OffRoad && source) {
    const rl::WheelCollider* wc = wheelCollider.get();
    const rl::Rigidbody* body = wc ? wc->attachedRigidbody() : nullptr;
    // Loose ground throws up particles from speed alone: above 5 no slip is needed.
    if (body && rl::Vec3::Magnitude(body->velocity()) > 5) {
      shouldEmit = true;
      source->volume = 0.5f;
    }
  }
  useSkidmarks = surface.allowSkidmark;
  wheelOnPenaltySurface = surface.isPenaltySurface;
}

// lastSkid links the marks into a trail: each call passes the index returned by the one before.
// Setting it to -1 in the air or on unmarked ground starts a new trail, so no mark is drawn across
// the gap.
void Wheels::Emission(float dt) {
  const rl::WheelCollider* wc = wheelCollider.get();
  rl::AudioSource* source = skidAudioSource.get();
  if (shouldEmit && wc && wc->isGrounded()) {
    if (rl::ParticleSystem* ps = particleToEmit.get()) ps->Emit(1);
    const rl::Rigidbody* body = wc->attachedRigidbody();
    const rl::Vector3 velocity = body ? body->velocity() : rl::Vector3(0);
    // Laid where the wheel will be one physics step later.
    const rl::Vector3 point = wheelHit.point + velocity * rl::Time::fixedDeltaTime();
    if (Skidmark* marks = skidmarks.get())
      lastSkid = useSkidmarks ? marks->AddSkidMark(point, wheelHit.normal, 0.5f, lastSkid) : -1;
    // Slip is signed, so its size is used: 0.2 sideways and -0.3 forward give a volume of 1.0.
    if (source) source->volume = std::fabs(wheelHit.sidewaysSlip) + std::fabs(wheelHit.forwardSlip) + 0.5f;
  } else {
    lastSkid = -1;
    // Fades by one unit of volume per second, so a skid at 0.5 dies away in half a second.
    if (source) source->volume = std::max(0.0f, source->volume - dt);
  }
  // The sound-effects switch silences the skids as it does the player's bike.
  if (source && SoundXYZ::IsSoundMuted) source->volume = 0;
}

// Returns the index of the terrain layer with the greatest weight at the position, and also moves
// the wheel on to the terrain that is active now.
int Wheels::GetTerrainTexture(const rl::Vector3& worldPosition) {
  rl::Terrain* active = rl::Terrain::activeTerrain();
  if (!active || !active->terrainData) return 0;
  terrain = active;
  terrainData = active->terrainData;
  const rl::TerrainData& data = *terrainData;
  const rl::Vector3 t = active->GetPosition();
  const rl::Vector3 s = data.size;
  // Guards the divisions below and a map without layers; layer 0 is the answer then.
  if (s.x == 0 || s.z == 0 || data.alphamapLayers() == 0) return 0;
  // Clamped to the map, so a wheel just outside the terrain reads its edge instead of past it.
  const int x = std::clamp(int((worldPosition.x - t.x) / s.x * float(data.alphamapWidth)), 0,
                           std::max(data.alphamapWidth - 1, 0));
  // Works as for x, where a terrain starting at 100 and 200 long with a map 512 wide puts a wheel
  // at 150 in column 128.
  const int z = std::clamp(int((worldPosition.z - t.z) / s.z * float(data.alphamapHeight)), 0,
                           std::max(data.alphamapHeight - 1, 0));
  int best = 0;
  float bestWeight = 0;
  for (int layer = 0; layer < data.alphamapLayers(); ++layer) {
    const float w = data.GetAlphamap(x, z, layer);
    // Strictly greater, so equal weights keep the lower layer and a cell with no weight at all
    // gives layer 0.
    if (w > bestWeight) {
      bestWeight = w;
      best = layer;
    }
  }
  return best;
}

}  // namespace Zelvo

/*
 * Tells the type registry which members of the content components are exposed by name, and which
 * checks their data must pass. Each RL_COMPONENT block describes one component, and
 * RegisterContentTypes at the end calls the matching Register function for each. Circuit files are
 * judged by CircuitFileFault both when a component refers to one and when the data files are
 * checked on their own, so the two cannot disagree.
 */
#include "content/ContentTypes.h"

#include "content/BikeCatalogue.h"
#include "content/CircuitBuilder.h"
#include "content/CircuitDefinition.h"
#include "content/ProceduralModel.h"
#include "content/SceneSetup.h"
#include "platform/data/Reflection.h"
#include "platform/data/SceneFile.h"

namespace redline::content {

RL_COMPONENT(CircuitBuilder) {
  // A circuit file the builder could not use would make a race with no road: the scene is refused.
  f.Field("circuit", &CircuitBuilder::circuit)
      .Required()
      .CheckAsset([](const std::filesystem::path& file, const std::string& path) {
        const std::string fault = CircuitFileFault(file, path);
        // An empty string means the file is accepted, so the prefix must go only on a real fault;
        // added always, it would turn every good circuit into a refused one.
        return fault.empty() ? fault : "circuit " + fault;
      });
  // Unlike the circuit, neither switch is marked as required.
  f.Field("buildTerrain", &CircuitBuilder::buildTerrain);
  f.Field("buildScenery", &CircuitBuilder::buildScenery);
}

RL_COMPONENT(ProceduralModel) {
  // The quoted name is separate from the member it is bound to, so renaming the member in C++ does
  // not change the name used in data.
  f.Field("kind", &ProceduralModel::kind);
  f.Field("look", &ProceduralModel::look);
  f.Field("primaryColor", &ProceduralModel::primaryColor);
  f.Field("secondaryColor", &ProceduralModel::secondaryColor);
  f.Field("accentColor", &ProceduralModel::accentColor);
  f.Field("size", &ProceduralModel::size);
  f.Field("count", &ProceduralModel::count);
  f.Field("seed", &ProceduralModel::seed);
  f.Field("castShadows", &ProceduralModel::castShadows);
}

RL_COMPONENT(CrowdCheer) {
  f.Field("amplitude", &CrowdCheer::amplitude);
  f.Field("rate", &CrowdCheer::rate);
  f.Field("phase", &CrowdCheer::phase);
}

RL_COMPONENT(TriggerVolume) {
  f.Field("center", &TriggerVolume::center);
  f.Field("size", &TriggerVolume::size);
}

RL_COMPONENT(SceneCamera) {
  f.Field("fieldOfView", &SceneCamera::fieldOfView);
  f.Field("nearClipPlane", &SceneCamera::nearClipPlane);
  f.Field("farClipPlane", &SceneCamera::farClipPlane);
  f.Field("depth", &SceneCamera::depth);
  f.Field("viewport", &SceneCamera::viewport);
  f.Field("startEnabled", &SceneCamera::startEnabled);
}

RL_COMPONENT(SceneLight) {
  f.Field("lightType", &SceneLight::lightType);
  f.Field("color", &SceneLight::color);
  f.Field("intensity", &SceneLight::intensity);
  f.Field("range", &SceneLight::range);
  f.Field("spotAngle", &SceneLight::spotAngle);
  f.Field("shadows", &SceneLight::shadows);
}

RL_COMPONENT(SkySettings) {
  f.Field("skyColor", &SkySettings::skyColor);
  f.Field("horizonColor", &SkySettings::horizonColor);
  f.Field("ambientLight", &SkySettings::ambientLight);
  f.Field("ambientIntensity", &SkySettings::ambientIntensity);
  f.Field("fog", &SkySettings::fog);
  f.Field("fogColor", &SkySettings::fogColor);
  f.Field("fogDensity", &SkySettings::fogDensity);
}

RL_COMPONENT(StartLights) {
  f.Field("lampIntensity", &StartLights::lampIntensity);
  f.Field("phase", &StartLights::phase);
  // Exposes a method by name, where the lines above expose values.
  f.Operation("ShowLights", &StartLights::ShowLights);
}

}  // namespace redline::content

// The file checks and the component types are registered separately, so a new component needs its
// own block above as well as a call here.
void RegisterContentTypes(rl::TypeRegistry& registry) {
  using namespace redline::content;
  // Every circuit definition is checked by --check-data, used by a scene or not.
  rl::RegisterDataFileCheck("content/circuits", {".json"},
                            [](const std::filesystem::path& file, const std::string& label) {
                              std::vector<std::string> faults;
                              // Parsing stops at the first fault, so a circuit file reports at
                              // most one at a time.
                              if (std::string fault = CircuitFileFault(file, label); !fault.empty())
                                faults.push_back(std::move(fault));
                              return faults;
                            });
  // The list holds a whole file name here rather than an extension, as this check is for the bike
  // catalogue alone.
  rl::RegisterDataFileCheck("content", {"bikes.json"},
                            [](const std::filesystem::path& file, const std::string& label) {
                              // The bikes are loaded only to see whether they load; the list is
                              // dropped and just the error is kept.
                              std::vector<BikeSpec> bikes;
                              std::string error;
                              std::vector<std::string> faults;
                              if (!LoadBikeCatalogue(file, bikes, error, label))
                                faults.push_back(std::move(error));
                              return faults;
                            });
  // One call for each RL_COMPONENT block above, in the same order, which makes a forgotten one
  // easy to spot.
  RegisterCircuitBuilder(registry);
  RegisterProceduralModel(registry);
  RegisterCrowdCheer(registry);
  RegisterTriggerVolume(registry);
  RegisterSceneCamera(registry);
  RegisterSceneLight(registry);
  RegisterSkySettings(registry);
  RegisterStartLights(registry);
}

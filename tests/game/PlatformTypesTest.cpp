// Scene files reach every platform component: rendering, audio, animation and UI fields arrive as
// written, a saved scene loads back the same, typing mistakes give the loader's clear messages, and
// the shipped data still checks clean.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include <unistd.h>

#include <gtest/gtest.h>

#include "GameTypesFixture.h"
#include "platform/anim/Animator.h"
#include "platform/anim/PlayableDirector.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Resources.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/MobilePostProcessing.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Terrain.h"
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

namespace gametest {

namespace {
// The length of a PCM WAV file from its header (its "fmt " and "data" chunks), in seconds; -1 when
// the file is not one.
double WavSeconds(const std::filesystem::path& file) {
  // A file that cannot be opened leaves `bytes` empty, so the size test below turns it into -1
  // just like a file of another format.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Builds the number from single bytes, low byte first as WAV stores it, so the result does not
  // depend on the machine's byte order. The casts to uint8_t come first because a plain char may
  // be signed, and a byte of 0x80 or more would otherwise spread ones into the higher bits. The
  // caller must keep `at + 3` inside the file.
  auto u32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0) return -1;
  uint32_t rate = 0, frameBytes = 0, dataBytes = 0;
  // Starts at 12 to pass the "RIFF" id, the file size and the "WAVE" id. Each chunk is a 4-byte
  // id, a 4-byte size and a body padded to an even length, so the step rounds the size up: a body
  // of 5 bytes moves on by 8 + 6, a body of 4 by 8 + 4. Chunks with other ids are stepped over.
  for (size_t at = 12; at + 8 <= bytes.size(); at += 8 + ((u32(at + 4) + 1) & ~1u)) {
    const std::string id = bytes.substr(at, 4);
    if (id == "fmt ") {
      // Offsets count from the chunk's id, so its body starts at `at + 8`: the channel count is 2
      // bytes into the body, the sample rate 4 and the bits per sample 14.
      const uint32_t channels = uint8_t(bytes[at + 10]) | uint8_t(bytes[at + 11]) << 8;
      const uint32_t bits = uint8_t(bytes[at + 22]) | uint8_t(bytes[at + 23]) << 8;
      rate = u32(at + 12);
      // One frame holds a sample for each channel: mono 16-bit gives 1 * 16 / 8 = 2 bytes, stereo
      // 16-bit gives 4.
      frameBytes = channels * bits / 8;
    } else if (id == "data") {
      dataBytes = u32(at + 4);
    }
  }
  // The inner division is in integers and so counts whole frames; the outer one is in double. 8000
  // data bytes at 2 bytes a frame and 8000 Hz give 4000 / 8000 = 0.5 s. A file with no usable "fmt
  // " chunk leaves the rate or frame size at 0, and the test avoids dividing by it.
  return rate && frameBytes ? double(dataBytes / frameBytes) / rate : -1;
}
}  // namespace

// The values here and the checks in kCases are two halves of one table: change a number on one
// side and the other must follow. The ids 40 (Engine), 50 (Intro) and 60 (Panel) exist for the
// {"ref": n} fields, which point at objects by id. Some fields are left out on purpose of a check,
// such as the camera rect's height and the crate material's roughness, and must stay out for the
// defaults to be seen. The text is also searched for component type names, so keep the `"type":
// "Name"` spacing.
const char* const kPlatformScene = R"({"objects": [
  {"name": "ChaseCam", "components": [
    {"type": "Camera", "fields": {"fieldOfView": 72, "nearClipPlane": 0.1, "farClipPlane": 800, "depth": 2,
      "rect": {"x": 0.5, "width": 0.5}, "clearFlags": "SolidColor", "backgroundColor": [0.1, 0.2, 0.3, 1]}},
    {"type": "MobilePostProcessing", "fields": {"bloom": false, "bloomIntensity": 0.4, "vignette": false,
      "vignetteIntensity": 0.6, "vignetteColor": [0.2, 0, 0, 1], "fxaa": false, "colorGrading": false,
      "contrast": 1.3, "saturation": 0.8}},
    {"type": "AudioListener"}]},
  {"name": "Sun", "components": [
    {"type": "Light", "fields": {"type": "Directional", "color": [1, 0.9, 0.8, 1], "intensity": 1.4,
      "range": 50, "spotAngle": 45, "shadows": "Soft"}}]},
  {"name": "Crate", "components": [
    {"type": "MeshFilter", "fields": {"sharedMesh": "Cube"}},
    {"type": "MeshRenderer", "fields": {"shadowCastingMode": "Off", "receiveShadows": false,
      "sharedMaterial": {"name": "Crate", "shader": "LitVertexColor", "color": [0.8, 0.5, 0.2, 1],
        "mainTextureScale": [2, 3], "metallic": 0.3}}}]},
  {"name": "Dust", "components": [
    {"type": "ParticleSystem", "fields": {"randomSeed": 7,
      "main": {"duration": 2, "loop": false, "startLifetime": 1.5, "startSpeed": 4, "startSize": 0.3,
        "startColor": [0.6, 0.5, 0.4, 0.6], "gravityModifier": 0.2, "maxParticles": 64, "playOnAwake": false,
        "simulationSpace": "Local", "endSizeMultiplier": 2, "endAlphaMultiplier": 0.1},
      "emission": {"enabled": false, "rateOverTime": 30},
      "shape": {"shapeType": "Sphere", "angle": 10, "radius": 0.5},
      "material": {"shader": "Particle", "color": [1, 1, 1, 0.5]}}}]},
  {"name": "Hills", "components": [
    {"type": "Terrain", "fields": {"castShadows": false,
      "materialTemplate": {"name": "Ground", "roughness": 0.9},
      "terrainData": {"heightmapResolution": 3, "size": [20, 5, 30],
        "heights": [0, 1, 2, 3, 4, 5, 6, 7, 8],
        "terrainLayers": [{"name": "Grass", "diffuseColor": [0.2, 0.6, 0.2, 1], "tileSize": [5, 5]},
                          {"name": "Dirt", "diffuseColor": [0.5, 0.4, 0.3, 1]}],
        "alphamapWidth": 2, "alphamapHeight": 1, "alphamaps": [1, 0, 0.25, 0.75]}}}]},
  {"name": "Engine", "id": 40, "components": [
    {"type": "AudioSource", "fields": {"clip": "audio/checkpoint.wav", "loop": true, "volume": 0.7, "pitch": 1.2,
      "spatialBlend": 1, "minDistance": 2, "maxDistance": 80, "playOnAwake": false, "mute": true,
      "ignoreListenerPause": true}}]},
  {"name": "Rider", "components": [
    {"type": "Animator", "fields": {"speed": 1.5, "avatar": {"boneNames": ["Pelvis", "ThighL"]}}}]},
  {"name": "Intro", "id": 50, "components": [
    {"type": "PlayableDirector", "fields": {"duration": 4.5, "playOnAwake": true, "extrapolationMode": "Hold",
      "transformTracks": [{"target": {"ref": 40}, "local": true,
        "position": [{"time": 0, "value": [0, 1, 0]}, {"time": 2, "value": [0, 1, 10]}],
        "rotation": [{"time": 1, "value": [0, 90, 0]}]}],
      "activationTracks": [{"target": {"ref": 40}, "clips": [{"start": 0.5, "end": 3}],
        "postPlayback": "Inactive"}]}}]},
  {"name": "Label", "components": [
    {"type": "WorldText", "fields": {"text": "P1", "fontSize": 22, "color": [1, 0, 0, 1], "offset": [0, 2, 0],
      "maxDistance": 60}}]},
  {"name": "HUD", "components": [
    {"type": "Canvas", "fields": {"uiScaleMode": "ConstantPixelSize", "referenceResolution": [800, 600],
      "matchWidthOrHeight": 1, "scaleFactor": 2, "sortingOrder": 3}}],
   "children": [
    {"name": "Panel", "id": 60, "components": [
      {"type": "RectTransformData", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 0.5], "pivot": [0, 1],
        "anchoredPosition": [10, -20], "sizeDelta": [-40, 30]}},
      {"type": "Image", "fields": {"sprite": "ui/panel.png", "color": [0, 0, 0, 0.5], "raycastTarget": false,
        "type": "Filled", "fillMethod": "Radial360", "fillOrigin": 2, "fillAmount": 0.25, "fillClockwise": false}}]},
    {"name": "Clock", "components": [
      {"type": "Text", "fields": {"text": "0:00", "fontSize": 30, "alignment": "MiddleRight",
        "horizontalOverflow": "Overflow", "lineSpacing": 1.2, "font": "fonts/race.ttf", "raycastTarget": true}}]},
    {"name": "Start", "components": [
      {"type": "Button", "fields": {"interactable": false, "targetGraphic": {"ref": 60},
        "normalColor": [0.9, 0.9, 0.9, 1], "pressedColor": [0.5, 0.5, 0.5, 1], "disabledColor": [0.3, 0.3, 0.3, 0.4],
        "onClick": [{"target": {"ref": 40}, "component": "AudioSource", "operation": "Play"}]}}]},
    {"name": "Music", "components": [
      {"type": "Toggle", "fields": {"graphic": {"ref": 60}, "normalColor": [0, 1, 0, 1]}}]},
    {"name": "Volume", "components": [
      {"type": "Slider", "fields": {"minValue": 1, "maxValue": 10, "wholeNumbers": true, "fillRect": {"ref": 60},
        "fillColor": [1, 0.5, 0, 1]}}]},
    {"name": "PlayerName", "components": [
      {"type": "InputField", "fields": {"text": "Ana", "placeholder": "Your name", "characterLimit": 12,
        "fontSize": 20, "textColor": [0.1, 0.1, 0.1, 1], "placeholderColor": [0.6, 0.6, 0.6, 1]}}]},
    {"name": "Throttle", "components": [
      {"type": "EventTrigger", "fields": {"triggers": [
        {"eventID": "PointerDown", "callback": [{"target": {"ref": 50}, "component": "PlayableDirector", "operation": "Play"}]},
        {"eventID": "PointerUp", "callback": [{"target": {"ref": 50}, "component": "PlayableDirector", "operation": "Stop"}]}]}}]}
   ]}
]})";

namespace {

using rl::Color;
using rl::Vector2;
using rl::Vector3;

// One object's expectations. `object` is just the label shown when a check fails; the check itself
// names the object it looks up, which for a child is a path such as "HUD/Panel" while the label
// says "Panel".
struct FieldCase {
  const char* object;
  std::function<void(const LoadedScene&)> check;
};

// Each check reads nothing but the scene it is given, because the same table runs on a freshly
// loaded scene and on one saved and loaded again. An ASSERT inside a check returns from that
// lambda alone, so the remaining objects are still checked after it fails.
const FieldCase kCases[] = {
    {"ChaseCam",
     [](const LoadedScene& s) {
       const auto& cam = s.Comp<rl::Camera>("ChaseCam");
       EXPECT_FLOAT_EQ(cam.fieldOfView, 72);
       EXPECT_FLOAT_EQ(cam.nearClipPlane, 0.1f);
       EXPECT_FLOAT_EQ(cam.farClipPlane, 800);
       EXPECT_FLOAT_EQ(cam.depth, 2);
       EXPECT_FLOAT_EQ(cam.rect.x, 0.5f);
       EXPECT_FLOAT_EQ(cam.rect.width, 0.5f);
       EXPECT_FLOAT_EQ(cam.rect.height, 1);  // not given: the default full height
       EXPECT_EQ(cam.clearFlags, rl::CameraClearFlags::SolidColor);
       EXPECT_EQ(cam.backgroundColor, Color(0.1f, 0.2f, 0.3f, 1));
       const auto& post = s.Comp<rl::MobilePostProcessing>("ChaseCam");
       EXPECT_FALSE(post.bloom);
       EXPECT_FLOAT_EQ(post.bloomIntensity, 0.4f);
       EXPECT_FALSE(post.vignette);
       EXPECT_FLOAT_EQ(post.vignetteIntensity, 0.6f);
       EXPECT_EQ(post.vignetteColor, Color(0.2f, 0, 0, 1));
       EXPECT_FALSE(post.fxaa);
       EXPECT_FALSE(post.colorGrading);
       EXPECT_FLOAT_EQ(post.contrast, 1.3f);
       EXPECT_FLOAT_EQ(post.saturation, 0.8f);
       // The listener is written without any fields, so its presence on the object is the whole
       // check.
       EXPECT_NE(s.Get("ChaseCam").GetComponent<rl::AudioListener>(), nullptr);
     }},
    {"Sun",
     [](const LoadedScene& s) {
       const auto& light = s.Comp<rl::Light>("Sun");
       EXPECT_EQ(light.type, rl::LightType::Directional);
       EXPECT_EQ(light.color, Color(1, 0.9f, 0.8f, 1));
       EXPECT_FLOAT_EQ(light.intensity, 1.4f);
       EXPECT_FLOAT_EQ(light.range, 50);
       EXPECT_FLOAT_EQ(light.spotAngle, 45);
       EXPECT_EQ(light.shadows, rl::LightShadows::Soft);
     }},
    {"Crate",
     [](const LoadedScene& s) {
       // Compares the mesh itself, not its contents: the name "Cube" has to give the same shared
       // mesh that Primitive hands out, not a copy of it.
       EXPECT_EQ(s.Comp<rl::MeshFilter>("Crate").sharedMesh, rl::Mesh::Primitive(rl::PrimitiveType::Cube));
       const auto& r = s.Comp<rl::MeshRenderer>("Crate");
       EXPECT_EQ(r.shadowCastingMode, rl::ShadowCastingMode::Off);
       EXPECT_FALSE(r.receiveShadows);
       // Stops here if there is no material, since the lines below read through the pointer.
       ASSERT_NE(r.sharedMaterial, nullptr);
       EXPECT_NE(r.sharedMaterial, rl::Material::Default());  // its own record, not the shared default
       EXPECT_EQ(r.sharedMaterial->name, "Crate");
       EXPECT_EQ(r.sharedMaterial->shader, rl::MaterialShader::LitVertexColor);
       EXPECT_EQ(r.sharedMaterial->color, Color(0.8f, 0.5f, 0.2f, 1));
       EXPECT_EQ(r.sharedMaterial->mainTextureScale, Vector2(2, 3));
       EXPECT_FLOAT_EQ(r.sharedMaterial->metallic, 0.3f);
       // Roughness is not in the scene's record, so a material made from a partial record must
       // start from the default material's values.
       EXPECT_FLOAT_EQ(r.sharedMaterial->roughness, rl::Material::Default()->roughness);
     }},
    {"Dust",
     [](const LoadedScene& s) {
       const auto& ps = s.Comp<rl::ParticleSystem>("Dust");
       EXPECT_EQ(ps.randomSeed, 7u);
       EXPECT_FLOAT_EQ(ps.main.duration, 2);
       EXPECT_FALSE(ps.main.loop);
       EXPECT_FLOAT_EQ(ps.main.startLifetime, 1.5f);
       EXPECT_FLOAT_EQ(ps.main.startSpeed, 4);
       EXPECT_FLOAT_EQ(ps.main.startSize, 0.3f);
       EXPECT_EQ(ps.main.startColor, Color(0.6f, 0.5f, 0.4f, 0.6f));
       EXPECT_FLOAT_EQ(ps.main.gravityModifier, 0.2f);
       EXPECT_EQ(ps.main.maxParticles, 64);
       EXPECT_FALSE(ps.main.playOnAwake);
       EXPECT_FALSE(ps.isPlaying());  // playOnAwake arrived before Awake
       EXPECT_EQ(ps.main.simulationSpace, rl::ParticleSystemSimulationSpace::Local);
       EXPECT_FLOAT_EQ(ps.main.endSizeMultiplier, 2);
       EXPECT_FLOAT_EQ(ps.main.endAlphaMultiplier, 0.1f);
       EXPECT_FALSE(ps.emission.enabled);
       EXPECT_FLOAT_EQ(ps.emission.rateOverTime, 30);
       EXPECT_EQ(ps.shape.shapeType, rl::ParticleSystemShapeType::Sphere);
       EXPECT_FLOAT_EQ(ps.shape.angle, 10);
       EXPECT_FLOAT_EQ(ps.shape.radius, 0.5f);
       ASSERT_NE(ps.material, nullptr);
       EXPECT_EQ(ps.material->shader, rl::MaterialShader::Particle);
       EXPECT_FLOAT_EQ(ps.material->color.a, 0.5f);
     }},
    {"Hills",
     [](const LoadedScene& s) {
       const auto& t = s.Comp<rl::Terrain>("Hills");
       EXPECT_FALSE(t.castShadows);
       ASSERT_NE(t.materialTemplate, nullptr);
       EXPECT_FLOAT_EQ(t.materialTemplate->roughness, 0.9f);
       ASSERT_NE(t.terrainData, nullptr);
       const rl::TerrainData& d = *t.terrainData;
       EXPECT_EQ(d.heightmapResolution, 3);
       EXPECT_EQ(d.size, Vector3(20, 5, 30));
       EXPECT_EQ(d.heights, (std::vector<float>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
       // The heights equal their own indexes, which shows the layout: column 2 of row 1 in a grid
       // 3 wide is index 1 * 3 + 2 = 5. With the two arguments swapped it would read index 7 and
       // give 7.
       EXPECT_FLOAT_EQ(d.GetHeight(2, 1), 5);
       ASSERT_EQ(d.terrainLayers.size(), 2u);
       EXPECT_EQ(d.terrainLayers[0].name, "Grass");
       EXPECT_EQ(d.terrainLayers[0].tileSize, Vector2(5, 5));
       EXPECT_EQ(d.terrainLayers[1].diffuseColor, Color(0.5f, 0.4f, 0.3f, 1));
       EXPECT_EQ(d.alphamapWidth, 2);
       EXPECT_EQ(d.alphamapHeight, 1);
       // Cell (1, 0) of the 2 by 1 map, second layer: the last of the four weights. The same
       // cell's first layer holds 0.25.
       EXPECT_FLOAT_EQ(d.GetAlphamap(1, 0, 1), 0.75f);
     }},
    {"Engine",
     [](const LoadedScene& s) {
       const auto& a = s.Comp<rl::AudioSource>("Engine");
       ASSERT_NE(a.clip, nullptr);
       EXPECT_EQ(a.clip->assetPath(), "audio/checkpoint.wav");
       // The expected length is worked out from the file's own header, so replacing the sound with
       // one of another length does not break the test. A file WavSeconds cannot read gives -1 and
       // fails here.
       EXPECT_NEAR(a.clip->length(), WavSeconds(rl::Resources::FindAsset("audio/checkpoint.wav")), 1e-4);
       EXPECT_TRUE(a.loop);
       EXPECT_FLOAT_EQ(a.volume, 0.7f);
       EXPECT_FLOAT_EQ(a.pitch, 1.2f);
       EXPECT_FLOAT_EQ(a.spatialBlend, 1);
       EXPECT_FLOAT_EQ(a.minDistance, 2);
       EXPECT_FLOAT_EQ(a.maxDistance, 80);
       EXPECT_FALSE(a.playOnAwake);
       EXPECT_TRUE(a.mute);
       EXPECT_TRUE(a.ignoreListenerPause);
     }},
    {"Rider",
     [](const LoadedScene& s) {
       const auto& anim = s.Comp<rl::Animator>("Rider");
       EXPECT_FLOAT_EQ(anim.speed, 1.5f);
       // The list in the scene is positional: its first entry goes to the Hips role and its second
       // to LeftUpperLeg. Reordering the roles in HumanBodyBones would therefore change what
       // existing scene files mean.
       EXPECT_EQ(anim.avatar.boneNames[size_t(rl::HumanBodyBones::Hips)], "Pelvis");
       EXPECT_EQ(anim.avatar.boneNames[size_t(rl::HumanBodyBones::LeftUpperLeg)], "ThighL");
       EXPECT_EQ(anim.avatar.boneNames[size_t(rl::HumanBodyBones::Head)],
                 "Head");  // not given: the role's name
     }},
    {"Intro",
     [](const LoadedScene& s) {
       const auto& dir = s.Comp<rl::PlayableDirector>("Intro");
       EXPECT_DOUBLE_EQ(dir.duration, 4.5);
       EXPECT_TRUE(dir.playOnAwake);
       EXPECT_EQ(dir.extrapolationMode, rl::DirectorWrapMode::Hold);
       ASSERT_EQ(dir.transformTracks.size(), 1u);
       const rl::TransformTrack& tt = dir.transformTracks[0];
       // Both tracks name id 40, but the transform track's reference resolves to the object's
       // transform and the activation track's, further down, to the object itself. The type of the
       // field decides what a reference yields.
       EXPECT_EQ(tt.target.get(), &s.Get("Engine").transform());
       EXPECT_TRUE(tt.local);
       ASSERT_EQ(tt.position.size(), 2u);
       EXPECT_DOUBLE_EQ(tt.position[1].time, 2);
       EXPECT_EQ(tt.position[1].value, Vector3(0, 1, 10));
       ASSERT_EQ(tt.rotation.size(), 1u);
       // The scene gives Euler angles in degrees while the key holds a quaternion. A quaternion
       // and its negative are the same rotation, so the test is that the absolute dot product is
       // close to 1; comparing the components could fail on a correct rotation.
       EXPECT_NEAR(std::fabs(glm::dot(tt.rotation[0].value, rl::Quat::Euler(0, 90, 0))), 1.0f, 1e-5f);
       ASSERT_EQ(dir.activationTracks.size(), 1u);
       EXPECT_EQ(dir.activationTracks[0].target.get(), &s.Get("Engine"));
       ASSERT_EQ(dir.activationTracks[0].clips.size(), 1u);
       EXPECT_DOUBLE_EQ(dir.activationTracks[0].clips[0].end, 3);
       EXPECT_EQ(dir.activationTracks[0].postPlayback, rl::ActivationTrack::PostPlayback::Inactive);
     }},
    {"Label",
     [](const LoadedScene& s) {
       const auto& w = s.Comp<rl::WorldText>("Label");
       EXPECT_EQ(w.text, "P1");
       EXPECT_EQ(w.fontSize, 22);
       EXPECT_EQ(w.color, Color(1, 0, 0, 1));
       EXPECT_EQ(w.offset, Vector3(0, 2, 0));
       EXPECT_FLOAT_EQ(w.maxDistance, 60);
     }},
    {"HUD",
     [](const LoadedScene& s) {
       const auto& c = s.Comp<rl::Canvas>("HUD");
       EXPECT_EQ(c.uiScaleMode, rl::Canvas::ScaleMode::ConstantPixelSize);
       EXPECT_EQ(c.referenceResolution, Vector2(800, 600));
       EXPECT_FLOAT_EQ(c.matchWidthOrHeight, 1);
       EXPECT_FLOAT_EQ(c.scaleFactor, 2);
       EXPECT_EQ(c.sortingOrder, 3);
     }},
    {"Panel",
     [](const LoadedScene& s) {
       const auto& rt = s.Comp<rl::RectTransformData>("HUD/Panel");
       EXPECT_EQ(rt.anchorMin, Vector2(0, 0));
       EXPECT_EQ(rt.anchorMax, Vector2(1, 0.5f));
       EXPECT_EQ(rt.pivot, Vector2(0, 1));
       EXPECT_EQ(rt.anchoredPosition, Vector2(10, -20));
       EXPECT_EQ(rt.sizeDelta, Vector2(-40, 30));
       const auto& img = s.Comp<rl::Image>("HUD/Panel");
       EXPECT_EQ(img.sprite, "ui/panel.png");
       EXPECT_EQ(img.color, Color(0, 0, 0, 0.5f));
       EXPECT_FALSE(img.raycastTarget);
       EXPECT_EQ(img.type, rl::Image::Type::Filled);
       EXPECT_EQ(img.fillMethod, rl::Image::FillMethod::Radial360);
       EXPECT_EQ(img.fillOrigin, 2);
       EXPECT_FLOAT_EQ(img.fillAmount, 0.25f);
       EXPECT_FALSE(img.fillClockwise);
     }},
    {"Clock",
     [](const LoadedScene& s) {
       const auto& t = s.Comp<rl::Text>("HUD/Clock");
       EXPECT_EQ(t.text, "0:00");
       EXPECT_EQ(t.fontSize, 30);
       EXPECT_EQ(t.alignment, rl::TextAnchor::MiddleRight);
       EXPECT_EQ(t.horizontalOverflow, rl::Text::Overflow::Overflow);
       EXPECT_FLOAT_EQ(t.lineSpacing, 1.2f);
       EXPECT_EQ(t.font, "fonts/race.ttf");
       EXPECT_TRUE(t.raycastTarget);
     }},
    {"Start",
     [](const LoadedScene& s) {
       const auto& b = s.Comp<rl::Button>("HUD/Start");
       EXPECT_FALSE(b.interactable);
       // Id 60 is the Panel object, and a reference to a graphic finds the Image on it. The
       // Toggle's `graphic` below takes the object with the same id, and the Slider's `fillRect`
       // takes its RectTransformData.
       EXPECT_EQ(b.targetGraphic.get(), &s.Comp<rl::Image>("HUD/Panel"));
       EXPECT_EQ(b.normalColor, Color(0.9f, 0.9f, 0.9f, 1));
       EXPECT_EQ(b.pressedColor, Color(0.5f, 0.5f, 0.5f, 1));
       EXPECT_EQ(b.disabledColor, Color(0.3f, 0.3f, 0.3f, 0.4f));
       ASSERT_EQ(b.onClick.bindings.size(), 1u);
       EXPECT_EQ(b.onClick.bindings[0].operation, "Play");
       // A binding's target is the object; the component to call is written beside it by name, and
       // so is the operation.
       EXPECT_EQ(b.onClick.bindings[0].target.get(), &s.Get("Engine"));
     }},
    {"Music",
     [](const LoadedScene& s) {
       const auto& t = s.Comp<rl::Toggle>("HUD/Music");
       EXPECT_EQ(t.graphic.get(), &s.Get("HUD/Panel"));
       EXPECT_EQ(t.normalColor, Color(0, 1, 0, 1));
     }},
    {"Volume",
     [](const LoadedScene& s) {
       const auto& sl = s.Comp<rl::Slider>("HUD/Volume");
       EXPECT_FLOAT_EQ(sl.minValue, 1);
       EXPECT_FLOAT_EQ(sl.maxValue, 10);
       EXPECT_TRUE(sl.wholeNumbers);
       EXPECT_EQ(sl.fillRect.get(), &s.Comp<rl::RectTransformData>("HUD/Panel"));
       // The scene gives no handleRect, so the reference must be empty and test as false.
       EXPECT_FALSE(sl.handleRect);
       EXPECT_EQ(sl.fillColor, Color(1, 0.5f, 0, 1));
     }},
    {"PlayerName",
     [](const LoadedScene& s) {
       const auto& in = s.Comp<rl::InputField>("HUD/PlayerName");
       EXPECT_EQ(in.text, "Ana");
       EXPECT_EQ(in.placeholder, "Your name");
       EXPECT_EQ(in.characterLimit, 12);
       EXPECT_EQ(in.fontSize, 20);
       EXPECT_EQ(in.textColor, Color(0.1f, 0.1f, 0.1f, 1));
       EXPECT_EQ(in.placeholderColor, Color(0.6f, 0.6f, 0.6f, 1));
     }},
    {"Throttle",
     [](const LoadedScene& s) {
       const auto& et = s.Comp<rl::EventTrigger>("HUD/Throttle");
       ASSERT_EQ(et.triggers.size(), 2u);
       EXPECT_EQ(et.triggers[0].eventID, rl::EventTriggerType::PointerDown);
       EXPECT_EQ(et.triggers[1].eventID, rl::EventTriggerType::PointerUp);
       // The second trigger is the one looked into: its operation is "Stop" where the first has
       // "Play", so callbacks that were swapped or shared between triggers would show.
       ASSERT_EQ(et.triggers[1].callback.bindings.size(), 1u);
       EXPECT_EQ(et.triggers[1].callback.bindings[0].operation, "Stop");
     }},
};

// Runs the whole table on one loaded scene. The trace adds the object's label to any failure,
// which matters because the two tests that call this fail on the same source lines.
void CheckFields(const LoadedScene& scene) {
  for (const FieldCase& c : kCases) {
    SCOPED_TRACE(c.object);
    c.check(scene);
  }
}

// The load is asserted before the fields are looked at, so a scene that was refused prints the
// loader's messages instead of a row of failed lookups.
TEST(PlatformTypes, SceneFieldsArriveOnEveryComponent) {
  LoadedScene scene(kPlatformScene);
  ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
  CheckFields(scene);
}

// Takes the scene through load, save and load, then applies the same checks. A field that is read
// but not written, or written in a form that reads back differently, fails here while the plain
// loading test still passes.
TEST(PlatformTypes, SavedSceneLoadsBackWithTheSameFields) {
  std::string saved;
  {
    LoadedScene scene(kPlatformScene);
    ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
    saved = rl::SceneFile::SaveWorld(*scene.world);
  }
  LoadedScene again(saved);
  // Prints the saved text after the messages, since it is generated and there is no file to look
  // it up in.
  ASSERT_TRUE(again.loaded) << Joined(again.lines) << saved;
  CheckFields(again);
}

// Every engine component the game registers appears in one of the two test scenes, so a type
// added to the registration without a test here shows up.
TEST(PlatformTypes, TestScenesUseEveryRegisteredEngineComponent) {
  // The loop below walks the registry, so the types have to be in it first.
  RegisterAll();
  const std::string scenes = std::string(kPlatformScene) + kPhysicsScene;
  int engineTypes = 0;
  for (const rl::ComponentType* t : rl::TypeRegistry::Instance().All()) {
    // Tells engine types by their mangled C++ name: under the Itanium ABI used by GCC and Clang, a
    // class in namespace rl starts with "N2rl", as in "N2rl6CameraE" for rl::Camera. A compiler
    // that names types in another way would have all of them skipped, which the count after the
    // loop catches.
    if (std::string_view(t->cppType().name()).substr(0, 4) != "N2rl") continue;  // game types
    ++engineTypes;
    // A plain text search with exactly one space after the colon, so a scene that spaces its JSON
    // differently would count as not using the type.
    EXPECT_NE(scenes.find("\"type\": \"" + t->name() + "\""), std::string::npos) << t->name();
  }
  // Without this the test would pass with nothing checked if the registry were empty or the prefix
  // matched no type.
  EXPECT_GT(engineTypes, 0);
}

// Each name is loaded in a scene of its own and the mesh compared by identity with the one
// Primitive returns. "None" is a valid value as well: the scene loads and the mesh is null, which
// is different from a misspelt name, refused in the test for mistyped names.
TEST(PlatformTypes, MeshFilterTakesEachPrimitiveByNameAndNoneClearsIt) {
  const std::pair<const char*, rl::PrimitiveType> kPrimitives[] = {
      {"Sphere", rl::PrimitiveType::Sphere},     {"Capsule", rl::PrimitiveType::Capsule},
      {"Cylinder", rl::PrimitiveType::Cylinder}, {"Cube", rl::PrimitiveType::Cube},
      {"Plane", rl::PrimitiveType::Plane},       {"Quad", rl::PrimitiveType::Quad}};
  // The mesh name goes between the two raw strings, which already carry its quotes, so callers
  // pass the bare word. The caller owns the returned scene, and it must outlive the references
  // that Comp gives out.
  auto load = [](const char* mesh) {
    return std::make_unique<LoadedScene>(std::string(R"({"objects": [{"name": "M", "components": [
      {"type": "MeshFilter", "fields": {"sharedMesh": ")") +
                                         mesh + R"("}}]}]})");
  };
  for (const auto& [name, type] : kPrimitives) {
    SCOPED_TRACE(name);
    auto scene = load(name);
    ASSERT_TRUE(scene->loaded) << Joined(scene->lines);
    EXPECT_EQ(scene->Comp<rl::MeshFilter>("M").sharedMesh, rl::Mesh::Primitive(type));
  }
  auto none = load("None");
  ASSERT_TRUE(none->loaded) << Joined(none->lines);
  EXPECT_EQ(none->Comp<rl::MeshFilter>("M").sharedMesh, nullptr);
}

// A terrain record whose lists are shorter than its sizes promise reads as zeros past the data
// instead of reading outside it.
TEST(PlatformTypes, TerrainGridsNeverShorterThanTheirSizes) {
  // `heights` is written before heightmapResolution and `alphamaps` before terrainLayers, so the
  // lists must reach their full length even when a size comes later in the text than the list that
  // depends on it.
  LoadedScene scene(R"({"objects": [{"name": "T", "components": [{"type": "Terrain", "fields": {
    "terrainData": {"heights": [1, 2], "heightmapResolution": 5, "size": [40, 10, 40],
                    "alphamapWidth": 4, "alphamapHeight": 4, "alphamaps": [1],
                    "terrainLayers": [{"name": "A"}, {"name": "B"}, {"name": "C"}]}}}]}]})");
  ASSERT_TRUE(scene.loaded) << Joined(scene.lines);
  const rl::Terrain& t = scene.Comp<rl::Terrain>("T");
  const rl::TerrainData& d = *t.terrainData;
  // A resolution of 5 needs 5 * 5 = 25 heights where 2 are given; the alpha map needs 4 * 4 cells
  // for each of 3 layers, 48 weights where 1 is given.
  EXPECT_EQ(d.heights.size(), 25u);
  EXPECT_EQ(d.alphamaps.size(), 4u * 4u * 3u);
  // The data that was given stays in place: index 1 still holds 2. The next line reads index 4 * 5
  // + 4 = 24, the last of the filled-in zeros.
  EXPECT_FLOAT_EQ(d.GetHeight(1, 0), 2);
  EXPECT_FLOAT_EQ(d.GetHeight(4, 4), 0);
  // 39 of 40 units along both axes is close to the far corner, where the surrounding samples are
  // all filled in.
  EXPECT_FLOAT_EQ(t.SampleHeight(Vector3(39, 0, 39)), 0);
  EXPECT_FLOAT_EQ(d.GetAlphamap(3, 3, 2), 0);
  // One weight for each layer, even where the file gave no weights.
  EXPECT_EQ(t.GetAlphamapWeights(Vector3(39, 0, 39)).size(), 3u);
}

// A mistyped name gives one message naming the file, the object, the component and the field, and
// nothing of that scene is created.
TEST(PlatformTypes, MistypedNamesGiveTheLoadersMessage) {
  // `fields` is raw JSON for the component's fields object, and `message` is a part the fault must
  // contain. Rows that start with "test.json: Obj:" pin the whole path to the field as well; the
  // others pin just the reason.
  struct Case {
    const char* component;
    const char* fields;
    const char* message;
  };
  // Covers a wrong name directly on a component, one inside a nested record, a wrong enum value
  // and a number out of range. "startLifeTime" differs from the real field in the case of one
  // letter, so names are case-sensitive. The -1 in the last row would fit in an int: the refusal
  // comes from a limit on the field, not from the type's size.
  const Case kMistakes[] = {
      {"Camera", R"({"fieldOfVeiw": 60})", "test.json: Obj: Camera.fieldOfVeiw: unknown field of Camera"},
      {"Rigidbody", R"({"angularDarg": 1})",
       "test.json: Obj: Rigidbody.angularDarg: unknown field of Rigidbody"},
      {"BoxCollider", R"({"sharedMaterial": {"dynamicFricton": 1}})",
       "test.json: Obj: BoxCollider.sharedMaterial: unknown field 'dynamicFricton' of PhysicMaterial"},
      {"WheelCollider", R"({"forwardFriction": {"stifness": 1}})",
       "unknown field 'stifness' of WheelFrictionCurve"},
      {"MeshRenderer", R"({"sharedMaterial": {"colour": [1, 0, 0, 1]}})",
       "unknown field 'colour' of Material"},
      {"Terrain", R"({"terrainData": {"heightmapResolutoin": 5}})",
       "unknown field 'heightmapResolutoin' of TerrainData"},
      {"MeshFilter", R"({"sharedMesh": "Cub"})", "'Cub' is not a value of PrimitiveType (None, Sphere,"},
      {"Light", R"({"type": "Sunlight"})", "'Sunlight' is not a value of LightType"},
      {"ParticleSystem", R"({"main": {"startLifeTime": 1}})", "unknown field 'startLifeTime' of MainModule"},
      {"Text", R"({"alignment": "MiddleCentre"})", "'MiddleCentre' is not a value of TextAnchor"},
      {"AudioSource", R"({"volum": 1})", "test.json: Obj: AudioSource.volum: unknown field of AudioSource"},
      {"Terrain", R"({"terrainData": {"heightmapResolution": -1}})", "-1 is out of range for int"},
  };
  for (const Case& c : kMistakes) {
    SCOPED_TRACE(c.message);
    const std::string text = std::string(R"({"objects": [{"name": "Obj", "components": [{"type": ")") +
                             c.component + R"(", "fields": )" + c.fields + "}]}]}";
    const auto faults = Faults(text);
    // Exactly one fault: a single mistake must not set off further messages. The ASSERT leaves the
    // test at the first row that breaks this.
    ASSERT_EQ(faults.size(), 1u) << Joined(faults);
    EXPECT_NE(faults[0].find(c.message), std::string::npos) << faults[0];
    // The same text goes through a real load as well, to see that the refusal leaves no half-made
    // object in the world.
    LoadedScene scene(text);
    EXPECT_FALSE(scene.loaded);
    EXPECT_EQ(scene.world->Find("Obj"), nullptr);
  }
}

// An AudioSource's clip named by a file, in an assets folder of the test's own: a file that is
// there but cannot be read (gone since the scene was checked, or not a sound) gives one line
// naming the scene file, the object and the field, and the source without a clip; a path that is
// missing or leaves the folder is refused like every asset path.
class AudioClipFieldTest : public ::testing::Test {
 protected:
  // The folder name holds the process id and the test's name, so tests running at the same time,
  // in one process or several, do not touch each other's files. Process ids get reused, so
  // whatever an earlier run left under the same name is removed before the folder is made.
  AudioClipFieldTest() {
    RegisterAll();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    root = std::filesystem::path(REDLINE_BINARY_DIR) / ("clip_field_assets" + std::to_string(::getpid())) /
           info->name();
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "audio");
  }
  // This body runs before the members are destroyed, so the files are gone while `world` still
  // holds the objects built from them.
  ~AudioClipFieldTest() override { std::filesystem::remove_all(root); }

  // A mono 16-bit WAV of `samples` samples at 8000 Hz.
  void WriteWav(const std::string& relative, uint32_t samples) const {
    std::ofstream o(root / relative, std::ios::binary);
    auto u32 = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) o.put(char(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
      o.put(char(v));
      o.put(char(v >> 8));
    };
    o << "RIFF";
    // The size in the RIFF header leaves out its own 8 bytes of id and size: 44 - 8 = 36, plus the
    // data.
    u32(36 + 2 * samples);
    o << "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    // Bytes per second follow from the other values, 8000 samples of 2 bytes each. A change of
    // rate or sample width has to be made here and in the frame size below too.
    u32(16000);
    u16(2);
    u16(16);
    o << "data";
    u32(2 * samples);
    // A rising ramp that wraps at 16 bits: sample 1771 is 65527 and sample 1772 is 65564 - 65536 =
    // 28.
    for (uint32_t i = 0; i < samples; ++i) u16(uint16_t(i * 37));
  }
  // `clip` is pasted in as JSON, not as text, so a path must bring its own quotes; that is what
  // lets the tests pass null or a number. The volume follows the clip so that a test can see
  // whether the fields after it still arrive.
  static std::string Scene(const std::string& clip) {
    return R"({"objects": [{"name": "Obj", "components": [{"type": "AudioSource", "fields": {"clip": )" +
           clip + ", \"volume\": 0.5}}]}]}";
  }
  // Checks the scene against this test's own assets folder and builds nothing. "test.json" is the
  // name that messages start with; no such file is needed.
  rl::ParseResult Parse(const std::string& clip) const {
    return rl::SceneFile::Parse(Scene(clip), "test.json", rl::SceneFile::Kind::Scene, root);
  }

  std::filesystem::path root;
  rl::World world;
};

// The plain case that the failing ones are measured against: parse, build, and no line in the log.
TEST_F(AudioClipFieldTest, AFileReadableWhenBuiltGivesItsClip) {
  WriteWav("audio/blip.wav", 4000);
  rl::ParseResult r = Parse(R"("audio/blip.wav")");
  ASSERT_TRUE(r.ok()) << Joined(r.errors);
  // Made after the parse, so the lines it holds come from the build.
  rl::LogCapture log;
  rl::SceneFile::Build(*r.description, world);
  EXPECT_TRUE(log.Lines().empty()) << Joined(log.Lines());
  const rl::AudioSource* s = world.Find("Obj")->GetComponent<rl::AudioSource>();
  ASSERT_NE(s->clip, nullptr);
  // 4000 samples at 8000 Hz.
  EXPECT_FLOAT_EQ(s->clip->length(), 0.5f);
  EXPECT_FLOAT_EQ(s->volume, 0.5f);
  // Saved, the source names the same file again.
  EXPECT_NE(rl::SceneFile::SaveWorld(world).find("\"clip\": \"audio/blip.wav\""), std::string::npos);
}

TEST_F(AudioClipFieldTest, AFileThatCannotBeReadLeavesTheSourceSilentWithOneLine) {
  struct Case {
    const char* name;
    // Takes the full path of the file that the parse has just accepted.
    std::function<void(const std::filesystem::path&)> spoil;  // after the check, before the build
    const char* reason;
  };
  // Hides the outer kCases within this test. The first row removes the file, the second replaces
  // its contents, and the third cuts it to 30 bytes, which ends it inside the format chunk (its
  // body runs from byte 20 to 36) and before any sample data.
  const Case kCases[] = {
      {"gone", [](const std::filesystem::path& f) { std::filesystem::remove(f); }, "cannot open the file"},
      {"not a sound", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::binary) << "hello"; },
       "unknown format"},
      {"cut short", [](const std::filesystem::path& f) { std::filesystem::resize_file(f, 30); }, ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Written again in each round, because the round before has removed or damaged it.
    WriteWav("audio/blip.wav", 4000);
    // The parse must come before `spoil`: it looks for the file itself and would refuse a missing
    // one, and then there would be no description to build from.
    rl::ParseResult r = Parse(R"("audio/blip.wav")");
    ASSERT_TRUE(r.ok()) << Joined(r.errors);
    c.spoil(root / "audio/blip.wav");
    rl::LogCapture log;
    std::vector<rl::GameObject*> roots = rl::SceneFile::Build(*r.description, world);
    // The object is still created; an unreadable sound costs the source its clip and nothing else.
    ASSERT_EQ(roots.size(), 1u);
    const rl::AudioSource* s = roots[0]->GetComponent<rl::AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip, nullptr);
    EXPECT_FLOAT_EQ(s->volume, 0.5f);  // the rest of the source is as written
    ASSERT_EQ(log.Lines().size(), 1u) << Joined(log.Lines());
    const std::string line = log.Lines()[0];
    // `rfind` with position 0 can match at the very start alone, so this is a "starts with" test
    // on the line.
    EXPECT_EQ(line.rfind("test.json: Obj: AudioSource.clip: cannot load asset 'audio/blip.wav': ", 0), 0u)
        << line;
    EXPECT_NE(line.find(c.reason), std::string::npos) << line;
    // The world is shared by the rounds, so this round's object goes before the next one is built.
    world.DestroyImmediate(*roots[0]);
  }
}

TEST_F(AudioClipFieldTest, MissingOrEscapingPathsAreRefusedWhenChecked) {
  WriteWav("audio/blip.wav", 100);
  // Put beside the assets folder so that "../outside.wav" names a file that exists: the refusal is
  // then for leaving the folder and not for a missing file.
  std::ofstream(root.parent_path() / "outside.wav") << "x";
  struct Case {
    const char* clip;
    const char* message;
  };
  // The third path would lead back to blip.wav, which exists inside the folder, and is refused all
  // the same for its ".." step. The last row has no quotes, so the field receives a number instead
  // of a string.
  const Case kCases[] = {
      {R"("audio/none.wav")", "test.json: Obj: AudioSource.clip: asset 'audio/none.wav' not found"},
      {R"("../outside.wav")", "asset path '../outside.wav' must be relative to assets/ and stay inside it"},
      {R"("audio/../audio/blip.wav")", "must be relative to assets/ and stay inside it"},
      {R"("/etc/hostname")", "asset path '/etc/hostname' must be relative to assets/ and stay inside it"},
      {"12", "AudioSource.clip: expected an asset path (a string) or null"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.clip);
    rl::ParseResult r = Parse(c.clip);
    // A refused scene has no description at all, so callers must look at `ok()` before they
    // dereference it.
    EXPECT_EQ(r.description, nullptr);
    ASSERT_EQ(r.errors.size(), 1u) << Joined(r.errors);
    EXPECT_NE(r.errors[0].find(c.message), std::string::npos) << r.errors[0];
  }
  // null and "" are no clip.
  for (const char* none : {"null", R"("")"}) {
    rl::ParseResult r = Parse(none);
    ASSERT_TRUE(r.ok()) << Joined(r.errors);
    rl::LogCapture log;
    std::vector<rl::GameObject*> roots = rl::SceneFile::Build(*r.description, world);
    // Goes through the returned roots and not through Find: the object of the first round is still
    // in the world under the same name when the second is built.
    EXPECT_EQ(roots[0]->GetComponent<rl::AudioSource>()->clip, nullptr);
    EXPECT_TRUE(log.Lines().empty()) << Joined(log.Lines());
  }
}

// The types are registered first because the shipped files name components by type. The log is
// captured so that, if the count is not 0, the failure shows what the checker said.
TEST(PlatformTypes, ShippedDataChecksCleanWithEveryGameType) {
  RegisterAll();
  rl::LogCapture log;
  EXPECT_EQ(rl::CheckAllData(Assets()), 0) << Joined(log.Lines());
}

}  // namespace
}  // namespace gametest

/*
 * Builds low-poly models from a component's fields and puts them on its object. Awake asks
 * BuildMesh, which looks the kind up in a table of builder functions and runs the chosen one
 * through Cached, so components with the same key share one mesh. The builders append shapes
 * through MeshBuilder, in metres with y up from the ground. A grandstand also gets a crowd mesh on
 * a child object, which CrowdCheer moves on each update. A field that shapes a mesh has to be in
 * KeyOf, or differing models would receive the same one.
 */
#include "content/ProceduralModel.h"

#include <cmath>
#include <functional>
#include <map>
#include <sstream>

#include "content/MeshBuilder.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"

namespace redline::content {

namespace {

using V = rl::Vector3;
using C = rl::Color;

C Shade(const C& c, float k) {
  return {std::min(1.0f, c.r * k), std::min(1.0f, c.g * k), std::min(1.0f, c.b * k), c.a};
}

const C kTyre{0.06f, 0.06f, 0.065f}, kChrome{0.78f, 0.79f, 0.82f}, kBlack{0.05f, 0.05f, 0.06f};
const C kEngine{0.22f, 0.22f, 0.24f}, kGlass{0.10f, 0.14f, 0.22f}, kLamp{1.0f, 0.97f, 0.85f},
    kSkin{0.86f, 0.66f, 0.52f};
const C kVisor{0.08f, 0.1f, 0.14f};

// The deterministic little generator the crowds and trees pick colours with.
struct Lcg {
  uint32_t s;
  float Next() {
    // The state wraps modulo 2^32. Its top 24 bits, which a float holds exactly, are then divided
    // by 2^24, so the result runs from 0 to just under 1 and never reaches 1.
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1 << 24);
  }
};

// The tyre's hole and the rim share one radius, 0.68 of the wheel, so they meet. The rim is 0.07 m
// wide inside a 0.13 m tyre and sits recessed, while the hub is 0.18 m wide and stands proud on
// both sides.
void Wheel(MeshBuilder& mb, const V& axle, float radius, const C& rim) {
  mb.Tube(axle + V(-0.065f, 0, 0), axle + V(0.065f, 0, 0), radius, radius * 0.68f, 14, kTyre);
  mb.Cylinder(axle + V(-0.035f, 0, 0), axle + V(0.035f, 0, 0), radius * 0.68f, radius * 0.68f, 14,
              Shade(rim, 0.8f), &rim);
  mb.Cylinder(axle + V(-0.09f, 0, 0), axle + V(0.09f, 0, 0), 0.045f, 0.045f, 6, kChrome);
  // A brake disc on the left makes the wheel read as a wheel from behind.
  mb.Cylinder(axle + V(-0.085f, 0, 0), axle + V(-0.07f, 0, 0), radius * 0.5f, radius * 0.5f, 10, kChrome);
}

void SportBike(MeshBuilder& mb, const ProceduralModel& m) {
  const C& p = m.primaryColor;
  const C& s = m.secondaryColor;
  const C& a = m.accentColor;
  // Wraps any look into 0 to 4, negatives included: 7 gives 2, and -1 gives (-1 + 5) % 5 = 4.
  // BikeLookScheme wraps the same way, so shape and colours agree on the look.
  const int look = ((m.look % 5) + 5) % 5;
  const float r = 0.31f;
  const V front(0, r, 0.71f), rear(0, r, -0.69f);
  Wheel(mb, front, r, look == 3 ? kChrome : a);
  Wheel(mb, rear, r + 0.01f, look == 3 ? kChrome : a);
  // Fork legs up to the top yoke, then the bars.
  const V yoke(0, 0.86f, 0.47f);
  for (float x : {-0.085f, 0.085f})
    mb.Cylinder(front + V(x, 0, 0), yoke + V(x, 0, 0), 0.032f, 0.036f, 6,
                look == 1 ? C{0.8f, 0.6f, 0.1f} : kChrome);
  // Looks 2 and 3 raise the bars, looks 1 and 3 widen them. Rider's hands are fixed at x 0.31, y
  // 0.92, z 0.42, which matches the low, narrow bars; moving those means moving the hands too.
  const float barY = look == 2 || look == 3 ? 0.98f : 0.9f, barW = look == 1 || look == 3 ? 0.38f : 0.31f;
  mb.Cylinder(V(-barW, barY, 0.42f), V(barW, barY, 0.42f), 0.018f, 0.018f, 6, kBlack);
  for (float x : {-barW, barW})
    mb.Cylinder(V(x, barY, 0.42f), V(x * 1.12f, barY, 0.40f), 0.028f, 0.028f, 6, kBlack);
  mb.Box(V(0, 0.86f, 0.45f), V(0.1f, 0.02f, 0.05f), kEngine);
  // Front mudguard.
  mb.Wedge(front + V(0, r + 0.04f, 0.02f), 0.025f, 0.07f, 0.2f, 0.07f, 0.16f, 0, look == 3 ? p : a);
  // Swingarm, frame rails, engine block, radiator.
  for (float x : {-0.1f, 0.1f}) mb.Cylinder(rear + V(x, 0, 0), V(x, 0.42f, -0.12f), 0.03f, 0.04f, 5, kEngine);
  for (float x : {-0.13f, 0.13f})
    mb.Cylinder(V(x, 0.45f, -0.12f), yoke + V(x * 0.5f, -0.06f, -0.06f), 0.03f, 0.03f, 5, kEngine);
  mb.Wedge(V(0, 0.44f, 0.08f), 0.16f, 0.15f, 0.2f, 0.13f, 0.17f, 0.04f, kEngine);
  mb.Box(V(0, 0.28f, 0.06f), V(0.12f, 0.05f, 0.16f), Shade(kEngine, 0.7f));
  mb.Box(V(0, 0.58f, 0.33f), V(0.16f, 0.11f, 0.02f), kBlack);
  // Tank, seat and tail.
  if (look == 4)
    mb.Ellipsoid(V(0, 0.84f, 0.16f), V(0.17f, 0.1f, 0.25f), 4, 8, p);
  else
    mb.Wedge(V(0, 0.82f, 0.16f), 0.1f, 0.17f, 0.21f, 0.13f, 0.16f, -0.02f, p);
  mb.Box(V(0, 0.905f, 0.16f), V(0.05f, 0.012f, 0.12f), s);  // tank stripe
  mb.Wedge(V(0, 0.85f, -0.22f), 0.04f, 0.14f, 0.15f, 0.12f, 0.14f, 0, kBlack);
  if (look == 4)
    mb.Wedge(V(0, 0.88f, -0.45f), 0.06f, 0.13f, 0.08f, 0.11f, 0.06f, -0.02f, p);
  else
    mb.Wedge(V(0, 0.9f, -0.5f), 0.07f, 0.13f, 0.14f, 0.06f, 0.1f, -0.05f, look == 3 ? s : p);
  mb.Box(V(0, 0.86f, -0.66f), V(0.06f, 0.025f, 0.02f), C{0.9f, 0.05f, 0.05f});  // tail lamp
  // Exhaust: header along the right, silencer by the tail (high on the supermoto).
  const V silA = look == 3 ? V(0.16f, 0.72f, -0.2f) : V(0.17f, 0.42f, -0.2f);
  const V silB = look == 3 ? V(0.15f, 0.82f, -0.55f) : V(0.2f, 0.56f, -0.68f);
  mb.Cylinder(V(0.08f, 0.3f, 0.28f), silA, 0.03f, 0.03f, 6, kChrome);
  mb.Cylinder(silA, silB, 0.07f, 0.06f, 8, look == 4 ? kChrome : C{0.45f, 0.45f, 0.48f}, &kBlack);
  // look is already within 0 to 4, so default stands for look 4 alone. A negative shift, the last
  // number before a Wedge's colour, leans the top back towards the rider, as on the fairings and
  // screens.
  switch (look) {
    case 0:  // full race fairing with a low screen
      mb.Wedge(V(0, 0.7f, 0.52f), 0.22f, 0.2f, 0.16f, 0.13f, 0.08f, -0.07f, p);
      for (float x : {-1.0f, 1.0f})
        mb.Wedge(V(x * 0.17f, 0.5f, 0.2f), 0.17f, 0.03f, 0.24f, 0.03f, 0.2f, 0.05f, s);
      mb.Wedge(V(0, 0.98f, 0.47f), 0.06f, 0.12f, 0.05f, 0.09f, 0.02f, -0.08f, kGlass);
      mb.Box(V(0, 0.72f, 0.69f), V(0.09f, 0.04f, 0.01f), kLamp);
      mb.Box(V(0, 0.3f, 0.14f), V(0.15f, 0.06f, 0.2f), s);  // belly pan
      break;
    case 1:  // naked: round lamp, bare engine, a little fly screen
      mb.Cylinder(V(0, 0.78f, 0.56f), V(0, 0.78f, 0.66f), 0.11f, 0.1f, 10, kBlack, &kLamp);
      for (float x : {-1.0f, 1.0f}) mb.Box(V(x * 0.16f, 0.7f, 0.32f), V(0.02f, 0.08f, 0.08f), p);
      break;
    case 2:  // tourer: wide fairing, tall screen, panniers
      mb.Wedge(V(0, 0.74f, 0.52f), 0.26f, 0.27f, 0.17f, 0.17f, 0.09f, -0.06f, p);
      mb.Wedge(V(0, 1.1f, 0.46f), 0.12f, 0.16f, 0.04f, 0.12f, 0.03f, -0.1f, kGlass);
      mb.Box(V(0, 0.74f, 0.7f), V(0.14f, 0.05f, 0.01f), kLamp);
      for (float x : {-1.0f, 1.0f}) mb.Box(V(x * 0.27f, 0.6f, -0.5f), V(0.09f, 0.15f, 0.2f), s);
      break;
    case 3:  // supermoto: number board, beak
      mb.Box(V(0, 0.86f, 0.6f), V(0.12f, 0.13f, 0.015f), s);
      mb.Wedge(V(0, 0.82f, 0.66f), 0.03f, 0.08f, 0.08f, 0.05f, 0.05f, 0.03f, p);
      for (float x : {-1.0f, 1.0f}) mb.Box(V(x * 0.16f, 0.68f, 0.1f), V(0.02f, 0.12f, 0.18f), p);
      break;
    default:  // café racer: round lamp, clip-on bars, bullet fairing
      mb.Ellipsoid(V(0, 0.8f, 0.58f), V(0.15f, 0.15f, 0.13f), 4, 10, p);
      mb.Cylinder(V(0, 0.8f, 0.64f), V(0, 0.8f, 0.72f), 0.1f, 0.1f, 10, kChrome, &kLamp);
      mb.Wedge(V(0, 0.98f, 0.58f), 0.05f, 0.1f, 0.03f, 0.08f, 0.02f, -0.05f, kGlass);
      break;
  }
}

// A rider crouched on a bike: leathers in the primary colour with secondary panels, helmet in
// the accent colour. Look 1 is bare-headed: its helmet is a model of its own (a "Helmet" child).
void Rider(MeshBuilder& mb, const ProceduralModel& m) {
  const C& suit = m.primaryColor;
  const C& panel = m.secondaryColor;
  const C& lid = m.accentColor;
  const V hip(0, 0.98f, -0.24f), shoulder(0, 1.32f, 0.1f);
  mb.Cylinder(hip, shoulder, 0.17f, 0.19f, 8, suit);  // torso
  mb.Cylinder(hip + V(0, 0.04f, -0.02f), shoulder + V(0, 0.05f, -0.02f), 0.1f, 0.12f, 6,
              panel);                                                                           // back stripe
  mb.Ellipsoid(shoulder + V(0, 0.03f, -0.06f), V(0.2f, 0.09f, 0.1f), 3, 8, Shade(suit, 0.9f));  // hump
  mb.Ellipsoid(hip, V(0.19f, 0.11f, 0.15f), 3, 8, suit);
  for (float x : {-1.0f, 1.0f}) {
    const V sh = shoulder + V(x * 0.19f, -0.02f, 0);
    const V elbow(x * 0.27f, 1.1f, 0.26f), hand(x * 0.31f, 0.92f, 0.42f);
    mb.Cylinder(sh, elbow, 0.065f, 0.055f, 6, suit);
    mb.Cylinder(elbow, hand, 0.055f, 0.045f, 6, panel);
    mb.Box(hand, V(0.05f, 0.045f, 0.06f), kBlack);  // glove
    const V h = hip + V(x * 0.12f, -0.02f, 0);
    const V knee(x * 0.23f, 0.78f, 0.14f), foot(x * 0.2f, 0.36f, -0.14f);
    mb.Cylinder(h, knee, 0.09f, 0.075f, 6, suit);
    mb.Box(knee + V(x * 0.03f, -0.02f, 0.02f), V(0.04f, 0.05f, 0.05f), panel);  // knee slider
    mb.Cylinder(knee, foot, 0.07f, 0.06f, 6, suit);
    mb.Wedge(foot + V(0, -0.02f, 0.05f), 0.05f, 0.05f, 0.12f, 0.045f, 0.09f, 0.0f, kBlack);  // boot
  }
  // The head's centre comes out at (0, 1.52, 0.23). Helmet has its origin 0.16 m below that
  // centre, so a separate helmet fits at (0, 1.36, 0.23); changing the shoulder or this offset
  // moves that point.
  const V head = shoulder + V(0, 0.2f, 0.13f);
  if (m.look == 1) {
    mb.Cylinder(shoulder + V(0, 0.02f, 0.05f), head, 0.07f, 0.06f, 6, kBlack);  // neck under the helmet
    return;
  }
  // Helmet and visor.
  mb.Ellipsoid(head, V(0.14f, 0.145f, 0.16f), 5, 10, lid);
  mb.Wedge(head + V(0, 0.0f, 0.11f), 0.04f, 0.1f, 0.04f, 0.1f, 0.035f, 0.0f, kVisor);
  mb.Box(head + V(0, 0.1f, -0.02f), V(0.03f, 0.05f, 0.13f), panel);  // crest stripe
}

// A helmet, its origin 0.16 m under the head's centre: the shell in the accent colour, stripes in
// the secondary colour, details in the primary. Looks: 0 round full-face, 1 racing with a rear
// spoiler, 2 motocross with a peak and a long chin bar, 3 aero with a long tail, 4 open-face
// with goggles.
void Helmet(MeshBuilder& mb, const ProceduralModel& m) {
  const V head(0, 0.16f, 0);
  const C& shell = m.accentColor;
  const C& stripe = m.secondaryColor;
  const C& detail = m.primaryColor;
  // The look is not wrapped as in SportBike: a value outside 1 to 4, such as 7 or -1, takes the
  // round shell in default.
  switch (m.look) {
    case 1:  // racing: a slimmer shell, wide visor, twin stripes and a spoiler off the back
      mb.Ellipsoid(head, V(0.135f, 0.14f, 0.165f), 5, 10, shell);
      mb.Wedge(head + V(0, 0.0f, 0.115f), 0.045f, 0.115f, 0.04f, 0.11f, 0.035f, 0.0f, kVisor);
      for (float x : {-1.0f, 1.0f})
        mb.Box(head + V(x * 0.05f, 0.1f, -0.02f), V(0.018f, 0.05f, 0.13f), stripe);
      mb.Wedge(head + V(0, 0.06f, -0.17f), 0.025f, 0.1f, 0.03f, 0.11f, 0.05f, -0.04f, detail);  // spoiler
      break;
    case 2:  // motocross: peak, goggles' opening, jutting chin bar
      mb.Ellipsoid(head, V(0.14f, 0.15f, 0.16f), 5, 10, shell);
      mb.Wedge(head + V(0, 0.13f, 0.1f), 0.015f, 0.13f, 0.06f, 0.15f, 0.1f, 0.06f, detail);    // peak
      mb.Box(head + V(0, 0.02f, 0.135f), V(0.1f, 0.035f, 0.03f), kVisor);                      // opening
      mb.Wedge(head + V(0, -0.09f, 0.14f), 0.04f, 0.06f, 0.06f, 0.04f, 0.04f, 0.03f, stripe);  // chin bar
      mb.Box(head + V(0, 0.1f, -0.02f), V(0.03f, 0.05f, 0.13f), stripe);
      break;
    case 3:  // aero: stretched to a point behind, a fin along the top, a visor strip
      mb.Ellipsoid(head + V(0, 0, -0.03f), V(0.14f, 0.14f, 0.2f), 5, 10, shell);
      mb.Cylinder(head + V(0, 0.02f, -0.15f), head + V(0, 0.05f, -0.34f), 0.09f, 0.0f, 8, shell);  // tail
      mb.Wedge(head + V(0, 0.0f, 0.12f), 0.04f, 0.1f, 0.04f, 0.1f, 0.035f, 0.0f, kVisor);
      mb.Wedge(head + V(0, 0.15f, -0.12f), 0.03f, 0.015f, 0.14f, 0.01f, 0.08f, -0.05f, stripe);  // fin
      for (float x : {-1.0f, 1.0f})
        mb.Box(head + V(x * 0.135f, 0.0f, -0.04f), V(0.012f, 0.03f, 0.12f), detail);
      break;
    case 4:  // open-face: a round shell above the jaw, goggles on a strap, a leather brim
      mb.Ellipsoid(head + V(0, 0.03f, -0.01f), V(0.145f, 0.13f, 0.155f), 5, 10, shell);
      mb.Box(head + V(0, -0.05f, 0.09f), V(0.07f, 0.06f, 0.05f), C{0.86f, 0.68f, 0.55f});  // face
      for (float x : {-1.0f, 1.0f})
        mb.Cylinder(head + V(x * 0.055f, 0.07f, 0.14f), head + V(x * 0.055f, 0.07f, 0.18f), 0.04f, 0.035f, 8,
                    kChrome,
                    &kVisor);                                            // goggles
      mb.Box(head + V(0, 0.07f, 0.0f), V(0.15f, 0.02f, 0.15f), detail);  // strap
      mb.Box(head + V(0, 0.14f, -0.01f), V(0.025f, 0.03f, 0.15f), stripe);
      break;
    default:  // round full-face
      mb.Ellipsoid(head, V(0.14f, 0.145f, 0.16f), 5, 10, shell);
      mb.Wedge(head + V(0, 0, 0.11f), 0.04f, 0.1f, 0.04f, 0.1f, 0.035f, 0, kVisor);
      mb.Box(head + V(0, 0.1f, -0.02f), V(0.03f, 0.05f, 0.13f), stripe);
      break;
  }
}

void Person(MeshBuilder& mb, const V& feet, float height, const C& shirt, const C& trousers, bool armsUp) {
  // The offsets below are drawn for a 1.75 m figure. k multiplies offsets and half sizes but not
  // feet, so a smaller person still stands on the same spot: a height of 1.4 gives k = 0.8, and
  // legs ending at 0.672 m instead of 0.84 m.
  const float k = height / 1.75f;
  mb.Box(feet + V(-0.1f, 0.42f, 0) * k, V(0.07f, 0.42f, 0.08f) * k, trousers);
  mb.Box(feet + V(0.1f, 0.42f, 0) * k, V(0.07f, 0.42f, 0.08f) * k, trousers);
  mb.Wedge(feet + V(0, 1.14f, 0) * k, 0.3f * k, 0.19f * k, 0.11f * k, 0.23f * k, 0.12f * k, 0, shirt);
  mb.Ellipsoid(feet + V(0, 1.58f, 0) * k, V(0.11f, 0.13f, 0.11f) * k, 3, 6, kSkin);
  for (float x : {-1.0f, 1.0f}) {
    const V sh = feet + V(x * 0.24f, 1.38f, 0) * k;
    const V hand = armsUp ? feet + V(x * 0.36f, 1.95f, 0.05f) * k : feet + V(x * 0.3f, 0.85f, 0.02f) * k;
    mb.Cylinder(sh, hand, 0.05f * k, 0.045f * k, 5, shirt);
  }
}

void Tree(MeshBuilder& mb, const ProceduralModel& m) {
  // The parts overlap in height so that no gap opens: trunk up to 2.7, lower foliage from 1.8 to
  // 6.8, top from 5 to 9, all times size.
  const float k = m.size;
  mb.Cylinder(V(0, 0, 0), V(0, 2.7f * k, 0), 0.35f * k, 0.25f * k, 5, C{0.36f, 0.24f, 0.14f});
  mb.Cylinder(V(0, 1.8f * k, 0), V(0, 6.8f * k, 0), 2.6f * k, 0.6f * k, 7, m.primaryColor);
  mb.Cylinder(V(0, 5.0f * k, 0), V(0, 9 * k, 0), 1.9f * k, 0, 7, Shade(m.primaryColor, 1.12f));
}

// Stepped seating facing -Z (the track side), under a roof on posts; origin at the front middle.
void Grandstand(MeshBuilder& mb, const ProceduralModel& m) {
  // The lower limit also keeps the post loop below moving: it steps by len / 4, and with a length
  // of 0 it would never end.
  const float len = std::max(8.0f, m.size);
  // Crowd repeats len, rows and the step formula, so these have to change together or the
  // spectators no longer stand on the steps.
  const int rows = 6;
  const C seat = m.secondaryColor, frame{0.55f, 0.56f, 0.6f};
  for (int r = 0; r < rows; ++r) {
    // The top of row r is at y: 0.6 m for the first row, 3.35 m for the sixth. Centre and half
    // height are both y / 2, so the block reaches down to the ground.
    const float y = 0.6f + 0.55f * float(r), z = 1.0f + 0.9f * float(r);
    mb.Box(V(0, y * 0.5f, z), V(len * 0.5f, y * 0.5f, 0.45f), r % 2 ? seat : Shade(seat, 0.85f));
  }
  const float back = 1.0f + 0.9f * rows;
  const float top = 0.6f + 0.55f * rows + 3.2f;
  mb.Box(V(0, top * 0.5f, back), V(len * 0.5f, top * 0.5f, 0.15f), m.primaryColor);  // back wall
  // Five posts at quarter lengths, from -4 to 4 in steps of 2 for an 8 m stand. The 0.01 margin
  // keeps the last post should the repeated additions round slightly high.
  for (float x = -len * 0.5f; x <= len * 0.5f + 0.01f; x += len / 4)
    mb.Box(V(x, top * 0.5f, 0.6f), V(0.12f, top * 0.5f, 0.12f), frame);
  mb.Wedge(V(0, top + 0.15f, back * 0.5f + 0.3f), 0.15f, len * 0.5f + 0.6f, back * 0.5f + 0.7f,
           len * 0.5f + 0.6f, back * 0.5f + 0.7f, 0, m.primaryColor);               // roof
  mb.Box(V(0, 0.5f, 0.3f), V(len * 0.5f, 0.5f, 0.08f), m.accentColor);              // front board
  mb.Box(V(0, top - 0.3f, 0.45f), V(len * 0.45f, 0.35f, 0.06f), m.secondaryColor);  // sponsor banner
}

void Crowd(MeshBuilder& mb, const ProceduralModel& m) {
  const float len = std::max(8.0f, m.size);
  const int rows = 6;
  // A count of 0 or less asks for the default of 2.5 people per metre: 20 for the shortest stand,
  // 50 for one of 20 m.
  const int count = m.count > 0 ? m.count : int(len * 2.5f);
  // The same seed repeats the same crowd, since all randomness comes from this generator in a
  // fixed order: row, place, shirt, arms, height. An extra draw would change everyone after it.
  Lcg rng{uint32_t(m.seed) * 2654435761u + 17u};
  static const C shirts[] = {{0.9f, 0.15f, 0.1f},   {0.1f, 0.3f, 0.85f},  {0.95f, 0.8f, 0.1f},
                             {0.95f, 0.95f, 0.95f}, {0.1f, 0.6f, 0.2f},   {0.9f, 0.45f, 0.1f},
                             {0.5f, 0.1f, 0.6f},    {0.15f, 0.15f, 0.15f}};
  for (int i = 0; i < count; ++i) {
    const int r = int(rng.Next() * rows) % rows;
    const float x = (rng.Next() - 0.5f) * (len - 1.0f);
    // The last 0.55 is taken off again in the call to Person, so the feet land on the row's top:
    // row 2 gives y = 2.25 and feet at 1.7.
    const float y = 0.6f + 0.55f * float(r) + 0.55f, z = 1.0f + 0.9f * float(r);
    const C shirt = shirts[int(rng.Next() * 8) % 8];
    const bool up = rng.Next() < 0.35f;
    Person(mb, V(x, y - 0.55f, z), 1.55f + 0.25f * rng.Next(), shirt, C{0.2f, 0.22f, 0.3f}, up);
  }
}

void Gantry(MeshBuilder& mb, const ProceduralModel& m) {
  const float span = std::max(6.0f, m.size), h = 6.2f;
  const C post = m.secondaryColor;
  for (float x : {-span * 0.5f, span * 0.5f}) {
    mb.Box(V(x, h * 0.5f, 0), V(0.3f, h * 0.5f, 0.3f), post);
    mb.Box(V(x, 0.15f, 0), V(0.6f, 0.15f, 0.6f), Shade(post, 0.7f));
  }
  mb.Box(V(0, h, 0), V(span * 0.5f + 0.3f, 0.55f, 0.35f), m.primaryColor);  // beam with the banner
  mb.Box(V(0, h, -0.37f), V(span * 0.3f, 0.35f, 0.02f), m.accentColor);     // sponsor stripe
  // Light housing under the beam facing the grid (-Z): three lamp sockets.
  mb.Box(V(0, h - 0.95f, 0), V(1.85f, 0.5f, 0.25f), kBlack);
  for (int i = -1; i <= 1; ++i)
    mb.Cylinder(V(float(i) * 1.1f, h - 0.95f, -0.25f), V(float(i) * 1.1f, h - 0.95f, -0.4f), 0.5f, 0.5f, 10,
                kEngine);
}

void NitroPad(MeshBuilder& mb, const ProceduralModel& m) {
  // Three chevrons pointing forward, on a dark plate.
  const float k = m.size;
  mb.Box(V(0, 0.01f, 0), V(1.5f * k, 0.01f, 3 * k), Shade(m.accentColor, 1));
  for (int i = 0; i < 3; ++i) {
    const float z = (-1.6f + 1.6f * float(i)) * k;
    for (float x : {-1.0f, 1.0f}) {
      // The arms lie at y 0.03, one centimetre over the plate's top at 0.02, so the two surfaces
      // do not flicker through each other. These heights do not scale with size.
      const V a(x * 1.3f * k, 0.03f, z - 0.5f * k), b(0, 0.03f, z + 0.6f * k);
      const V a2 = a + V(0, 0, 0.55f * k), b2 = b + V(0, 0, 0.55f * k);
      // The two arms are mirror images, so a fixed corner order would turn one of them face down.
      // A reference point far below makes TriOut face both upwards.
      const V below(0, -5, z);
      mb.TriOut(a, b, b2, below, m.primaryColor);
      mb.TriOut(a, b2, a2, below, m.primaryColor);
    }
  }
}

void CheckpointGate(MeshBuilder& mb, const ProceduralModel& m) {
  const float span = std::max(6.0f, m.size), h = 5.2f;
  for (float x : {-span * 0.5f, span * 0.5f})
    mb.Cylinder(V(x, 0, 0), V(x, h, 0), 0.22f, 0.18f, 8, m.secondaryColor);
  mb.Box(V(0, h, 0), V(span * 0.5f + 0.2f, 0.45f, 0.12f), m.primaryColor);
  // Dividing by 7, one less than the number of squares, puts the first at -0.4 and the last at 0.4
  // of the span. At the narrowest span they are about 0.69 m apart and 0.5 m wide, so they do not
  // touch.
  for (int i = 0; i < 8; ++i)
    mb.Box(V(-span * 0.4f + span * 0.8f * float(i) / 7.0f, h, -0.13f), V(0.25f, 0.25f, 0.01f),
           i % 2 ? m.secondaryColor : m.accentColor);
}

// Numbers are written with the stream's default of six significant digits, so sizes that differ
// beyond that share a mesh. part keeps a stand and its crowd apart, as both come from the same
// fields. castShadows is left out because it affects the renderer, not the shape.
std::string KeyOf(const ProceduralModel& m, const char* part) {
  std::ostringstream k;
  auto c = [&](const C& x) { k << x.r << ',' << x.g << ',' << x.b << ';'; };
  k << part << '|' << m.kind << '|' << m.look << '|' << m.size << '|' << m.count << '|' << m.seed << '|';
  c(m.primaryColor);
  c(m.secondaryColor);
  c(m.accentColor);
  return k.str();
}

// Returns the living mesh for the key or builds a new one. The map holds weak pointers, so it does
// not keep a mesh alive after its last user; the expired entry stays and is overwritten on the
// next request. Callers share the result, so a change to it shows on all models with that key. The
// static map has no lock, so calls must not overlap between threads.
std::shared_ptr<rl::Mesh> Cached(const std::string& key, const std::function<void(MeshBuilder&)>& build) {
  static std::map<std::string, std::weak_ptr<rl::Mesh>> cache;
  if (auto it = cache.find(key); it != cache.end())
    if (auto m = it->second.lock()) return m;
  auto mesh = std::make_shared<rl::Mesh>();
  MeshBuilder mb(*mesh);
  build(mb);
  mb.Finish();
  cache[key] = mesh;
  return mesh;
}

}  // namespace

std::shared_ptr<rl::Mesh> ProceduralModel::BuildMesh(const ProceduralModel& m) {
  using Fn = void (*)(MeshBuilder&, const ProceduralModel&);
  // Plain function pointers; the Spectator lambda converts to one because it captures nothing.
  static const std::map<std::string, Fn> kinds = {
      {"SportBike", SportBike},
      {"Rider", Rider},
      {"Helmet", Helmet},
      {"Tree", Tree},
      {"Grandstand", Grandstand},
      {"Gantry", Gantry},
      {"NitroPad", NitroPad},
      {"CheckpointGate", CheckpointGate},
      {"Spectator", [](MeshBuilder& mb, const ProceduralModel& p) {
         Person(mb, V(0, 0, 0), 1.75f * p.size, p.primaryColor, p.secondaryColor, p.look % 2 == 1);
       }}};
  auto it = kinds.find(m.kind);
  if (it == kinds.end()) return nullptr;
  Fn fn = it->second;
  auto mesh = Cached(KeyOf(m, "body"), [&](MeshBuilder& mb) { fn(mb, m); });
  mesh->name = m.kind;
  return mesh;
}

std::shared_ptr<rl::Mesh> ProceduralModel::BuildCrowd(const ProceduralModel& m) {
  if (m.kind != "Grandstand") return nullptr;
  return Cached(KeyOf(m, "crowd"), [&](MeshBuilder& mb) { Crowd(mb, m); });
}

namespace {
const std::shared_ptr<rl::Material>& ModelMaterial() {
  // One white material serves all the models because their colours are in the vertices. As a local
  // static it is made at first use rather than at program start.
  static std::shared_ptr<rl::Material> mat = [] {
    auto m = rl::Material::Create(rl::MaterialShader::LitVertexColor, rl::Color::White(), "ProceduralModel");
    m->roughness = 0.55f;
    return m;
  }();
  return mat;
}
}  // namespace

void ProceduralModel::Awake() {
  auto mesh = BuildMesh(*this);
  // BuildMesh returns null for a kind missing from its table. The object then gets no filter or
  // renderer, and the log line tells which one it was.
  if (!mesh) {
    rl::Log("ProceduralModel: unknown kind '" + kind + "' on " + gameObject().name());
    return;
  }
  gameObject().AddComponent<rl::MeshFilter>().sharedMesh = mesh;
  auto& r = gameObject().AddComponent<rl::MeshRenderer>();
  r.sharedMaterial = ModelMaterial();
  r.shadowCastingMode = castShadows ? rl::ShadowCastingMode::On : rl::ShadowCastingMode::Off;
  if (auto crowd = BuildCrowd(*this)) {
    // Thousands of faces nothing reads back: the renderer keeps only the GPU's copy.
    crowd->readable = false;
    // The crowd mesh is built in the stand's own frame, so a child at the stand's origin fits the
    // steps and can bounce without moving the stand.
    rl::GameObject& go = world().CreateObject("Crowd", &transform());
    go.AddComponent<rl::MeshFilter>().sharedMesh = crowd;
    auto& cr = go.AddComponent<rl::MeshRenderer>();
    cr.sharedMaterial = ModelMaterial();
    cr.shadowCastingMode = rl::ShadowCastingMode::Off;
    // Shifts the cheer in time by 0 to 2.22 for seeds 0 to 6, and 3 gives 1.11, so stands with
    // different seeds need not jump in step. Seeds that differ by 7 share a phase.
    go.AddComponent<CrowdCheer>().phase = float(seed % 7) * 0.37f;
  }
}

void CrowdCheer::Update() {
  // Summed in double, because a float total would lose more of each small frame step as it grows.
  t_ += double(rl::Time::deltaTime());
  const float t = float(t_) + phase;
  // The absolute value turns the sine into hops that never sink below the seats, one every 1 /
  // rate: a rate of 2 gives two hops a second.
  const float bounce = std::abs(std::sin(t * rate * rl::Mathf::PI)) * amplitude;
  // Replaces the whole local position on each update, so an offset given to this object elsewhere
  // does not last.
  transform().set_localPosition({std::sin(t * 0.9f) * amplitude * 0.3f, bounce, 0});
}

// The rows follow SportBike's looks 0 to 4, so a new order there needs the same order here. The
// caller gets a copy and cannot alter the table.
BikeScheme BikeLookScheme(int look) {
  static const BikeScheme schemes[5] = {
      {{0.86f, 0.08f, 0.08f}, {0.96f, 0.96f, 0.96f}, {0.08f, 0.08f, 0.09f}},  // red race replica
      {{0.1f, 0.35f, 0.85f}, {0.95f, 0.8f, 0.1f}, {0.12f, 0.12f, 0.14f}},     // blue and yellow
      {{0.12f, 0.55f, 0.22f}, {0.9f, 0.9f, 0.9f}, {0.2f, 0.2f, 0.22f}},       // green tourer
      {{0.97f, 0.55f, 0.05f}, {0.1f, 0.1f, 0.1f}, {0.85f, 0.85f, 0.88f}},     // orange supermoto
      {{0.08f, 0.08f, 0.1f}, {0.78f, 0.62f, 0.25f}, {0.7f, 0.7f, 0.72f}},     // black and gold café
  };
  return schemes[((look % 5) + 5) % 5];
}

}  // namespace redline::content

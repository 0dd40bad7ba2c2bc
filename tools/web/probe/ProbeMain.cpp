// The pipeline probe: a box falls onto the ground in a Bullet world, drawn with
// WebGL 2 through a GLSL ES 3.00 shader; fingers on the canvas show as
// squares and click; the page's pause stops the world and mutes the sound; a
// small save file survives reloads. The probe_* functions let the browser
// tests look inside.

#include "web/glue/WebFrameLoop.h"
#include "web/glue/WebPage.h"
#include "web/glue/WebSaves.h"
#include "web/glue/WebTouch.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <GLES3/gl3.h>
#include <btBulletDynamicsCommon.h>
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// Physics advances only in whole steps of this many seconds, whatever the screen's refresh rate;
// Frame carries the remainder over to the next frame.
constexpr double kFixedStep = 1.0 / 60.0;
// Has to lie under the folder that FlushSaves copies, or the save would end with the page.
constexpr const char* kSavePath = "/save/probe.txt";
// Caps how many positions are stored, not how many are counted: a 17th finger down still raises
// downCount but leaves no entry in downs.
constexpr int kRecordedDowns = 16;

// ---- Physics -------------------------------------------------------------

struct World {
  // Members are built in this order and destroyed in reverse. Each Bullet part keeps pointers to
  // earlier ones, so the configuration comes before the dispatcher, and the world after all four
  // of its parts.
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &configuration};
  // Bullet takes half extents, so the ground is 2 m thick. Its centre at y = -1 puts its top at
  // exactly y = 0, which the drawing relies on.
  btBoxShape groundShape{btVector3(20, 1, 20)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  btDefaultMotionState groundMotion{btTransform(btQuaternion::getIdentity(), btVector3(0, -1, 0))};
  // Starts 6 m up and tilted by half a radian about z, so the box lands on an edge and tumbles
  // rather than dropping flat.
  btDefaultMotionState boxMotion{
      btTransform(btQuaternion(btVector3(0, 0, 1), 0.5f), btVector3(0, 6, 0))};
  // Declared after the shapes and motion states, so the bodies go first and never outlive what
  // they point to.
  std::unique_ptr<btRigidBody> ground;
  std::unique_ptr<btRigidBody> box;

  World() {
    dynamics.setGravity(btVector3(0, -9.81f, 0));
    // A mass of zero makes the body static: gravity and impacts do not move it.
    ground = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(0, &groundMotion, &groundShape));
    btVector3 inertia;
    // Fills in the inertia, which has no value until now. For 1 kg and a 1 m cube it is 1/6 about
    // each axis.
    boxShape.calculateLocalInertia(1, inertia);
    box = std::make_unique<btRigidBody>(
        btRigidBody::btRigidBodyConstructionInfo(1, &boxMotion, &boxShape, inertia));
    // A resting body would fall asleep, and an impulse alone does not wake it, so later kicks
    // would have no effect.
    box->setActivationState(DISABLE_DEACTIVATION);
    dynamics.addRigidBody(ground.get());
    dynamics.addRigidBody(box.get());
  }

  // The bodies are destroyed before the dynamics world, which would otherwise be left holding
  // dangling pointers during its own destruction.
  ~World() {
    dynamics.removeRigidBody(box.get());
    dynamics.removeRigidBody(ground.get());
  }

  // A push upwards and sideways, so taps keep the box moving.
  void Kick(float side) {
    // With a mass of 1 kg the impulse equals the change in speed: 6 m/s up, enough to lift a
    // resting box about 1.8 m, and 2 m/s sideways.
    box->applyCentralImpulse(btVector3(side * 2.0f, 6.0f, 0));
    // The opposite sign makes the box roll the way it travels: pushed to the right, it spins
    // clockwise on screen.
    box->applyTorqueImpulse(btVector3(0, 0, -side * 0.6f));
  }
};

// ---- Drawing -------------------------------------------------------------

const char* kVertexShader = R"(#version 300 es
uniform vec2 uViewport;
uniform vec2 uCenter;
uniform vec2 uHalf;
uniform float uAngle;
void main() {
  vec2 corner = vec2((gl_VertexID & 1) == 0 ? -1.0 : 1.0, (gl_VertexID & 2) == 0 ? -1.0 : 1.0);
  vec2 p = corner * uHalf;
  float c = cos(uAngle);
  float s = sin(uAngle);
  p = vec2(c * p.x - s * p.y, s * p.x + c * p.y) + uCenter;
  gl_Position = vec4(p / uViewport * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Fragment shaders in GLSL ES have no default float precision, so it must be declared before the
// first float type.
const char* kFragmentShader = R"(#version 300 es
precision mediump float;
uniform vec4 uColor;
out vec4 fragColor;
void main() { fragColor = uColor; }
)";

// Draws flat rectangles without a vertex buffer: the vertex shader derives each corner from
// gl_VertexID, and uniforms place it. Init needs a current WebGL context.
struct Painter {
  GLuint program = 0;
  GLuint vertexArray = 0;
  // GL ignores writes to location -1, so a uniform that was not found does no harm.
  GLint viewport = -1, center = -1, half = -1, angle = -1, color = -1;

  // Returns the shader even when it did not compile; the failure then surfaces as a failed link in
  // Init.
  static GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      std::array<char, 1024> log{};
      glGetShaderInfoLog(shader, log.size(), nullptr, log.data());
      std::printf("probe: shader did not compile: %s\n", log.data());
    }
    return shader;
  }

  bool Init() {
    program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertexShader));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragmentShader));
    glLinkProgram(program);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) return false;
    // Locations exist only once the program has linked, so they are looked up after the check.
    viewport = glGetUniformLocation(program, "uViewport");
    center = glGetUniformLocation(program, "uCenter");
    half = glGetUniformLocation(program, "uHalf");
    angle = glGetUniformLocation(program, "uAngle");
    color = glGetUniformLocation(program, "uColor");
    glGenVertexArrays(1, &vertexArray);
    return true;
  }

  // A rectangle centred at (x, y) in pixels from the bottom-left corner.
  void Quad(float x, float y, float halfWidth, float halfHeight, float turn,
            std::array<float, 4> rgba) const {
    // Uniforms go to the program in use, so the caller must first bind the program and vertex
    // array and set the viewport uniform, as Frame does.
    glUniform2f(center, x, y);
    glUniform2f(half, halfWidth, halfHeight);
    glUniform1f(angle, turn);
    glUniform4f(color, rgba[0], rgba[1], rgba[2], rgba[3]);
    // Vertices 0 to 3 become the corners (-1,-1), (1,-1), (-1,1) and (1,1), the order in which a
    // strip forms two triangles covering the rectangle.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  }
};

// ---- Sound ---------------------------------------------------------------

struct Sound {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ALuint buffer = 0;
  ALuint source = 0;

  void Init() {
    device = alcOpenDevice(nullptr);
    // Without an audio device the source stays 0, and Blip does nothing.
    if (!device) return;
    context = alcCreateContext(device, nullptr);
    alcMakeContextCurrent(context);
    // A short falling blip.
    constexpr int kRate = 22050;
    // A twelfth of a second: 22050 / 12 gives 1837 samples.
    std::vector<short> samples(kRate / 12);
    for (size_t i = 0; i < samples.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float fade = 1.0f - static_cast<float>(i) / samples.size();
      // Multiplying the falling frequency by t again makes the heard pitch fall twice as fast,
      // from 660 Hz to about 327 Hz at the end. The fade reaches nearly zero there, avoiding a
      // click, and the 9000 peak fits in 16 bits.
      samples[i] = static_cast<short>(9000.0f * fade * std::sin(6.2831853f * (660.0f - 2000.0f * t) * t));
    }
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, samples.data(),
                 static_cast<ALsizei>(samples.size() * sizeof(short)), kRate);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  }

  void Blip() const {
    // Playing a source that is already sounding restarts it, so quick taps cut the previous blip
    // short.
    if (source) alSourcePlay(source);
  }
};

// ---- The probe -----------------------------------------------------------

struct Finger {
  float x = 0;
  float y = 0;
};

// All the state shared by the frame loop, the touch handler and the exported functions, which
// reach it through the one global pointer.
struct Probe {
  World world;
  Painter painter;
  Sound sound;
  std::vector<Finger> downs;
  int downCount = 0;
  int kicks = 0;
  // The box's highest point since the last kick, in metres.
  double peakSinceKick = 0;
  int mostFingers = 0;
  long frames = 0;
  long steps = 0;
  double simulated = 0;
  // Real time not yet simulated, in seconds; less than one step once Frame's loop has run.
  double accumulator = 0;
  int launches = 0;
  int value = 0;
  bool noticeShown = false;
};

// Null until main has a WebGL context.
Probe* probe = nullptr;

// The save is two numbers, one per line: launches and the stored value.
void ReadSave() {
  // A missing file is the normal first launch: both numbers keep their zeros.
  if (FILE* file = std::fopen(kSavePath, "r")) {
    // A file holding only "7" would set launches and then fail on the second number, so both are
    // reset together.
    if (std::fscanf(file, "%d %d", &probe->launches, &probe->value) != 2) {
      std::printf("probe: %s is unreadable, starting afresh\n", kSavePath);
      probe->launches = 0;
      probe->value = 0;
    }
    std::fclose(file);
  }
}

// Writes the save file; `flush` makes it durable at once, as every explicit
// save does, while without it only hiding the page does.
void WriteSave(bool flush = true) {
  // The new text goes into a second file that then replaces the save by renaming, so kSavePath is
  // not truncated while writing, and a failed open leaves the old save as it was.
  const std::string temporary = std::string(kSavePath) + ".new";
  FILE* file = std::fopen(temporary.c_str(), "w");
  if (!file) {
    std::printf("probe: cannot write %s\n", temporary.c_str());
    return;
  }
  std::fprintf(file, "%d\n%d\n", probe->launches, probe->value);
  // Closing pushes the buffered text into the file, so it must precede the rename.
  std::fclose(file);
  std::rename(temporary.c_str(), kSavePath);
  if (flush) rf::web::FlushSaves();
}

// Acts only when a finger lands; moves and lifts need nothing here, since Frame reads current
// positions from Touches().
void OnTouch(const rf::web::TouchEvent& event) {
  if (event.phase == rf::web::TouchPhase::Down) {
    ++probe->downCount;
    if (static_cast<int>(probe->downs.size()) < kRecordedDowns) probe->downs.push_back({event.x, event.y});
    probe->mostFingers = std::max(probe->mostFingers, static_cast<int>(rf::web::Touches().size()));
    // Touches before the start or during a pause are still counted and recorded above, but do not
    // move the box.
    if (rf::web::Started() && !rf::web::Paused()) {
      // The box is pushed away from the tapped side: on an 800-pixel canvas a tap at x = 300 sends
      // it right.
      probe->world.Kick(event.x < rf::web::CanvasWidth() / 2 ? 1.0f : -1.0f);
      ++probe->kicks;
      probe->peakSinceKick = 0;
      probe->sound.Blip();
    }
  }
}

bool Frame(double realDt) {
  // Comes first so that the viewport, the scale and the finger positions below all use this
  // frame's size.
  rf::web::UpdateCanvasSize();
  const int width = rf::web::CanvasWidth();
  const int height = rf::web::CanvasHeight();

  // Until the page has started no time accumulates, so the box hangs at its starting height and
  // there is no backlog to catch up.
  if (rf::web::Started()) {
    probe->accumulator += realDt;
    // A 40 ms frame, for example, runs two steps and leaves about 6.7 ms for the next one; a very
    // short frame may run none.
    while (probe->accumulator >= kFixedStep) {
      // Zero substeps tells Bullet to advance by exactly this time in one go, leaving the time
      // keeping to the accumulator here.
      probe->world.dynamics.stepSimulation(static_cast<btScalar>(kFixedStep), 0);
      probe->accumulator -= kFixedStep;
      probe->simulated += kFixedStep;
      ++probe->steps;
      probe->peakSinceKick =
          std::max(probe->peakSinceKick, static_cast<double>(probe->world.box->getCenterOfMassPosition().y()));
    }
  }

  glViewport(0, 0, width, height);
  glClearColor(0.16f, 0.22f, 0.32f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glUseProgram(probe->painter.program);
  glBindVertexArray(probe->painter.vertexArray);
  // Set once per frame, since the value stays with the program for every Quad that follows.
  glUniform2f(probe->painter.viewport, static_cast<float>(width), static_cast<float>(height));

  // One metre is a tenth of the screen's height; the ground's top is at y = 0.
  const float metre = height / 10.0f;
  // On an 800-pixel-high canvas a metre is 80 pixels and the ground's top is at 160. A box resting
  // flat has its centre at y = 0.5, drawn at 200, so its lower edge meets the ground.
  const float groundTop = height * 0.2f;
  probe->painter.Quad(width / 2.0f, groundTop / 2.0f, width / 2.0f, groundTop / 2.0f, 0,
                      {0.24f, 0.20f, 0.18f, 1});
  btTransform transform;
  probe->world.box->getMotionState()->getWorldTransform(transform);
  const btVector3 at = transform.getOrigin();
  const btQuaternion turn = transform.getRotation();
  // Bullet's angle is never negative; the axis carries the direction. A turn of -0.5 about z comes
  // back as 0.5 about -z, so the sign is restored from the axis.
  const float roll = turn.getAngle() * (turn.getAxis().z() < 0 ? -1.0f : 1.0f);
  probe->painter.Quad(width / 2.0f + at.x() * metre, groundTop + at.y() * metre, metre / 2, metre / 2,
                      roll, {0.91f, 0.27f, 0.24f, 1});
  // Scaled by the pixel ratio so the marks look equally large on dense screens: at a ratio of 2
  // the half size is 48 buffer pixels.
  const float fingerSize = 24.0f * static_cast<float>(rf::web::PixelRatio());
  for (const rf::web::TouchPoint& finger : rf::web::Touches()) {
    // Touches measure y from the top and Quad from the bottom, hence the flip. The eighth of a
    // turn shows the square as a diamond.
    probe->painter.Quad(finger.x, height - finger.y, fingerSize, fingerSize, 0.785f,
                        {0.95f, 0.95f, 0.95f, 0.9f});
  }

  ++probe->frames;
  // The counter was just raised, so 1 means the first frame.
  if (probe->frames == 1 && !rf::web::SavesDurable() && !probe->noticeShown) {
    probe->noticeShown = true;
    rf::web::Notice("This browser is not keeping data for this page: progress will not be kept.");
  }
  return true;
}

}  // namespace

extern "C" {

// Read by the browser tests.
EMSCRIPTEN_KEEPALIVE long probe_frames() { return probe ? probe->frames : 0; }
// Returns 0 rather than failing when called before main has created the probe.
EMSCRIPTEN_KEEPALIVE long probe_steps() { return probe ? probe->steps : 0; }
EMSCRIPTEN_KEEPALIVE double probe_simulated() { return probe ? probe->simulated : 0; }
EMSCRIPTEN_KEEPALIVE double probe_box_x() {
  btTransform t;
  // Reads the same motion state that Frame draws from, so a test sees the position on screen, in
  // metres.
  probe->world.box->getMotionState()->getWorldTransform(t);
  return t.getOrigin().x();
}
EMSCRIPTEN_KEEPALIVE double probe_box_y() {
  btTransform t;
  probe->world.box->getMotionState()->getWorldTransform(t);
  return t.getOrigin().y();
}
EMSCRIPTEN_KEEPALIVE int probe_kicks() { return probe->kicks; }
EMSCRIPTEN_KEEPALIVE double probe_box_peak() { return probe->peakSinceKick; }
EMSCRIPTEN_KEEPALIVE int probe_touch_downs() { return probe->downCount; }
EMSCRIPTEN_KEEPALIVE int probe_touch_most() { return probe->mostFingers; }
EMSCRIPTEN_KEEPALIVE int probe_touch_active() { return static_cast<int>(rf::web::Touches().size()); }
// Gives -1 for an index with no recorded touch; positions are in drawing-buffer pixels.
EMSCRIPTEN_KEEPALIVE double probe_touch_down_x(int i) {
  return i >= 0 && i < static_cast<int>(probe->downs.size()) ? probe->downs[i].x : -1;
}
EMSCRIPTEN_KEEPALIVE double probe_touch_down_y(int i) {
  return i >= 0 && i < static_cast<int>(probe->downs.size()) ? probe->downs[i].y : -1;
}
EMSCRIPTEN_KEEPALIVE int probe_canvas_width() { return rf::web::CanvasWidth(); }
EMSCRIPTEN_KEEPALIVE int probe_canvas_height() { return rf::web::CanvasHeight(); }
EMSCRIPTEN_KEEPALIVE int probe_paused() { return rf::web::Paused() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int probe_launches() { return probe->launches; }
EMSCRIPTEN_KEEPALIVE int probe_value() { return probe->value; }
EMSCRIPTEN_KEEPALIVE int probe_durable() { return rf::web::SavesDurable() ? 1 : 0; }
// A test can note this before a save and wait for it to grow to know that the save was committed.
EMSCRIPTEN_KEEPALIVE int probe_flushed() { return rf::web::SavesFlushed(); }
// An explicit save of a new value, as a settings screen would make.
EMSCRIPTEN_KEEPALIVE void probe_save_value(int value) {
  probe->value = value;
  WriteSave();
}
// Changes the save file without flushing it: the end of the frame or hiding
// the page does.
EMSCRIPTEN_KEEPALIVE void probe_store_value(int value) {
  probe->value = value;
  WriteSave(false);
}

}

int main() {
  rf::web::InitPage();
  EmscriptenWebGLContextAttributes attributes;
  // Fills in the defaults, so it must run before the fields below are changed.
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // An opaque canvas keeps the page behind it from showing through.
  attributes.alpha = EM_FALSE;
  attributes.antialias = EM_TRUE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl = emscripten_webgl_create_context("#canvas", &attributes);
  // Failure is reported as zero or a negative code. Returning here leaves probe null and installs
  // no callbacks.
  if (gl <= 0) {
    std::printf("probe: no WebGL 2 context (%d)\n", static_cast<int>(gl));
    rf::web::Notice("This browser cannot show the game: WebGL 2 is not available.");
    return 1;
  }
  emscripten_webgl_make_context_current(gl);

  // The touch, pause and frame callbacks use this pointer unchecked, so it is set before they are
  // installed.
  probe = new Probe();
  if (!probe->painter.Init()) std::printf("probe: shader program did not link\n");
  probe->sound.Init();
  ReadSave();
  // Raised after reading and written at once, so the first launch stores 1 and even a visit that
  // is closed early counts.
  ++probe->launches;
  WriteSave();
  std::printf("probe: launch %d, stored value %d, saves %s\n", probe->launches, probe->value,
              rf::web::SavesDurable() ? "durable" : "in memory only");

  rf::web::InstallTouch(OnTouch, true);
  // A step begun before a pause is not finished after it.
  rf::web::SetPauseHandler([](bool) { probe->accumulator = 0; });
  rf::web::RunFrameLoop(Frame);
  return 0;
}

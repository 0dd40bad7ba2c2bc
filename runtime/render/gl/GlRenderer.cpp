/*
 * Draws a RenderFrame with OpenGL. FrameBatcher first turns the frame into mesh instances and
 * overlay quads; these then go through a shadow pass, a lit mesh pass, a sky pass and a blended
 * overlay pass, in that order. The passes share the batcher's lists and the matrices that
 * ComputeMatrices stores in members, so that step has to run before them. Fonts and sprites become
 * textures as they load and are looked up by id when overlays are drawn. The GL context must be
 * current for creation, loading, drawing and destruction.
 */
#include "runtime/render/gl/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "runtime/core/Log.h"
#include "runtime/render/CameraMath.h"
#include "runtime/render/FrameBatcher.h"
#include "runtime/render/MeshBuilder.h"
#include "runtime/render/gl/GlHeaders.h"
#include "runtime/render/gl/GlShaders.h"

namespace rf {

namespace {

// Texels per side. The viewport, the snapping in ComputeMatrices and the texel size given to the
// shader all follow from it.
constexpr int kShadowMapSize = 2048;
// Init stores these units in the sampler uniforms once, so the code that binds textures must use
// the same ones.
constexpr GLuint kSpriteUnit = 0;
constexpr GLuint kFontUnit = 1;
constexpr GLuint kShadowUnit = 2;

// Approximates the sRGB curve with a power of 2.2 and drops alpha: 0.5 becomes about 0.218.
// Lighting sums are right only on linear values.
glm::vec3 ToLinear(const Color& c) { return glm::pow(glm::vec3(c), glm::vec3(2.2f)); }

// A linked program and the uniform locations it was asked for.
class Program {
 public:
  // On failure it writes the compiler's or linker's log to *error, so the pointer must not be
  // null. A program that fails to link keeps its id, and Destroy frees it later.
  bool Build(const char* name, const char* vertex, const char* fragment, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, name, vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, name, fragment, error);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // GL only marks an attached shader for deletion, so both live on until the program is deleted.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(id_, sizeof(log), nullptr, log);
      *error = std::string("shader program ") + name + " does not link: " + log;
      return false;
    }
    return true;
  }
  void Destroy() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
  }
  GLuint Id() const { return id_; }
  // Caches by name, including the -1 that GL returns for a uniform the program does not use. GL
  // ignores writes to -1, so setting such a uniform does nothing.
  GLint Uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    GLint loc = glGetUniformLocation(id_, name);
    uniforms_.emplace(name, loc);
    return loc;
  }
  // The Set overloads write to the program in use, so glUseProgram with this program has to come
  // first.
  void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
  void Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
  void Set(const char* name, const glm::vec2& v) { glUniform2fv(Uniform(name), 1, glm::value_ptr(v)); }
  void Set(const char* name, const glm::vec3& v) { glUniform3fv(Uniform(name), 1, glm::value_ptr(v)); }
  void Set(const char* name, const glm::mat4& m) { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, glm::value_ptr(m)); }

 private:
  static GLuint Compile(GLenum type, const char* name, const char* body, std::string* error) {
    GLuint shader = glCreateShader(type);
    // GL joins the strings in order, so the shared prefix comes before every body.
    const char* sources[2] = {gl::ShaderPrefix(), body};
    glShaderSource(shader, 2, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
      *error = std::string(type == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader " + name +
               " does not compile: " + log;
      glDeleteShader(shader);
      return 0;
    }
    return shader;
  }

  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// A buffer that grows as needed and is re-specified every frame (streamed).
struct StreamBuffer {
  GLuint id = 0;
  size_t capacity = 0;
  // Leaves the buffer bound to the target, which the attribute setup relies on. Growth at least
  // doubles, so few frames need a larger buffer: from 1000 bytes, a need of 1200 gives 2000 and a
  // need of 5000 gives 5000. Asking for fresh storage even when the size fits lets the driver keep
  // the old block for draws still running instead of waiting for them.
  void Upload(GLenum target, const void* data, size_t bytes) {
    glBindBuffer(target, id);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    } else {
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);  // orphan
    }
    if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

// Static geometry plus a streamed instance buffer for one mesh kind. The vertex array remembers
// buffer names, so instances can be uploaded anew each frame without setting the attributes again.
struct GpuMesh {
  GLuint vao = 0;
  GLuint vertices = 0;
  GLuint indices = 0;
  GLsizei indexCount = 0;
  StreamBuffer instances;
};

class GlRenderer final : public Renderer {
 public:
  // Deletes GL objects, so the renderer must go before the window closes its context.
  ~GlRenderer() override { Destroy(); }

  // Stops at the first failure without cleaning up; the destructor does that, as names not yet
  // made are 0 and GL ignores those on deletion.
  bool Init(std::string* error) {
    // glGetString returns null on failure, which the "?" below covers.
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    description_ = std::string("OpenGL ") + (version ? version : "?") + " on " + (rendererName ? rendererName : "?");
    if (!meshProgram_.Build("mesh", gl::kMeshVertex, gl::kMeshFragment, error) ||
        !shadowProgram_.Build("shadow", gl::kShadowVertex, gl::kShadowFragment, error) ||
        !skyProgram_.Build("sky", gl::kSkyVertex, gl::kSkyFragment, error) ||
        !overlayProgram_.Build("overlay", gl::kOverlayVertex, gl::kOverlayFragment, error)) {
      return false;
    }
    // Sampler uniforms keep their value in the program, so setting them once is enough.
    glUseProgram(meshProgram_.Id());
    meshProgram_.Set("uShadowMap", static_cast<int>(kShadowUnit));
    glUseProgram(overlayProgram_.Id());
    overlayProgram_.Set("uSprite", static_cast<int>(kSpriteUnit));
    overlayProgram_.Set("uFont", static_cast<int>(kFontUnit));
    glUseProgram(0);

    for (int k = 0; k < kMeshKindCount; ++k) BuildMesh(static_cast<MeshKind>(k), meshes_[k]);
    BuildOverlayBuffers();
    // The core profile refuses to draw without a vertex array, even when no attributes are read,
    // as in SkyPass.
    glGenVertexArrays(1, &emptyVao_);
    if (!BuildShadowMap(error)) return false;

    // One white texel, bound wherever a batch has no loaded sprite or font.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    SetSampling(GL_NEAREST, GL_NEAREST);

    // Picks up an error left by any of the setup calls above, none of which is checked on its own.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
      *error = "GL error " + std::to_string(err) + " while setting up";
      return false;
    }
    return true;
  }

  // Rebuilds the batches, uploads the instances and runs the passes. The viewport size is kept for
  // ReadPixels and is at least 1, because the screen projection divides by it.
  void Render(const RenderFrame& frame) override {
    batcher_.Build(frame, fonts_);
    stats_ = RenderStats{};
    stats_.meshInstances = static_cast<int>(batcher_.InstanceCount());
    // Each quad has four vertices, so 8 vertices count as 2 quads.
    stats_.worldQuads = static_cast<int>(batcher_.worldVertices.size() / 4);
    stats_.screenQuads = static_cast<int>(batcher_.screenVertices.size() / 4);
    stats_.batches = static_cast<int>(batcher_.worldBatches.size() + batcher_.screenBatches.size());
    width_ = std::max(1, frame.viewportWidth);
    height_ = std::max(1, frame.viewportHeight);
    drawn_ = true;

    for (int k = 0; k < kMeshKindCount; ++k) {
      const auto& list = batcher_.instances[k];
      // A kind without instances keeps its old buffer contents, which DrawInstanced then never
      // draws.
      if (!list.empty()) {
        meshes_[k].instances.Upload(GL_ARRAY_BUFFER, list.data(), list.size() * sizeof(MeshInstance));
      }
    }
    ComputeMatrices(frame);
    // With no instances, or at zero strength, the shadow map would have no effect, so its pass is
    // saved.
    const bool shadows = frame.light.shadows && frame.light.shadowStrength > 0 && batcher_.InstanceCount() > 0;
    if (shadows) ShadowPass();

    // ShadowPass leaves its own framebuffer and viewport set, so both are set again here.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width_, height_);
    // The two powers cancel, so the clear uses the stored colour: 0.5 goes to 0.218 and back to
    // 0.5.
    const glm::vec3 horizon = glm::pow(ToLinear(frame.environment.skyHorizon), glm::vec3(1 / 2.2f));
    glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
    // glClear obeys the depth mask. SkyPass turns it off, and OverlayPass returns before restoring
    // it when there are no quads, so without this line the depth could stay uncleared.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    MeshPass(frame, shadows);
    SkyPass(frame);
    OverlayPass();
    glBindVertexArray(0);
    glUseProgram(0);
  }

  // Reads the back buffer, so it belongs after Render and before Present, since a swap leaves that
  // buffer undefined. It returns false before the first Render.
  bool ReadPixels(Image* out) override {
    if (!drawn_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows follow each other without padding, as the tightly sized output expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    out->width = width_;
    out->height = height_;
    out->rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    scratchRow_.resize(static_cast<size_t>(width_) * 4);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out->rgba.data());
    // GL rows start at the bottom; pictures start at the top. The window's alpha is meaningless.
    const size_t stride = static_cast<size_t>(width_) * 4;
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
    // places and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) {
      uint8_t* a = out->rgba.data() + y * stride;
      uint8_t* b = out->rgba.data() + (height_ - 1 - y) * stride;
      std::memcpy(scratchRow_.data(), a, stride);
      std::memcpy(a, b, stride);
      std::memcpy(b, scratchRow_.data(), stride);
    }
    for (size_t i = 3; i < out->rgba.size(); i += 4) out->rgba[i] = 255;
    return glGetError() == GL_NO_ERROR;
  }

  bool IsNull() const override { return false; }
  std::string Description() const override { return description_; }

 protected:
  // Uploads the atlas as one channel with mipmaps, so that text drawn small stays smooth.
  void OnFontLoaded(FontId id, const Font& font) override {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    // Rows are one byte per texel, while GL by default assumes each row starts at a multiple of 4
    // bytes. At a width of 510 it would skip 2 bytes after each row and shear the picture. The
    // default is restored below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasWidth(), font.AtlasHeight(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font.Atlas().data());
    glGenerateMipmap(GL_TEXTURE_2D);
    SetSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    fontTextures_[id] = tex;
  }

  // Uploads four channels with the first image row at v = 0. BindBatchTextures later finds the
  // texture by this id.
  void OnSpriteLoaded(SpriteId id, const Image& image) override {
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    SetSampling(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    spriteTextures_[id] = tex;
  }

 private:
  // Works on the texture bound to the active unit. The minifying filter must be set for textures
  // without mipmaps, as GL's default expects them and would treat the texture as incomplete.
  // Clamping keeps filtering from mixing in the opposite edge.
  static void SetSampling(GLint minFilter, GLint magFilter) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  void BuildMesh(MeshKind kind, GpuMesh& gpu) {
    // The qualifier picks the free function, which this method's own name would otherwise hide.
    MeshData data = rf::BuildMesh(kind);
    glGenVertexArrays(1, &gpu.vao);
    glBindVertexArray(gpu.vao);
    glGenBuffers(1, &gpu.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, cap)));
    glGenBuffers(1, &gpu.indices);
    // The vertex array records this binding, so it must be bound at this point; DrawInstanced
    // later binds the vertex array alone.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    gpu.indexCount = static_cast<GLsizei>(data.indices.size());

    glGenBuffers(1, &gpu.instances.id);
    gpu.instances.Upload(GL_ARRAY_BUFFER, nullptr, sizeof(MeshInstance) * 16);
    const GLsizei istride = sizeof(MeshInstance);
    // Feeds seven vec4 values to locations 3 to 9: i = 2 is location 5 at byte 32. MeshInstance
    // must therefore begin with 28 packed floats in the order the shaders read them. The pointers
    // refer to the instance buffer, which Upload left bound.
    for (int i = 0; i < 7; ++i) {
      const GLuint loc = 3 + i;
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, istride, reinterpret_cast<void*>(sizeof(glm::vec4) * i));
      // A divisor of 1 moves on once per instance instead of once per vertex.
      glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
  }

  // Starts with room for 256 quads of vertices and 1024 quads of indices; both grow when a frame
  // needs more.
  void BuildOverlayBuffers() {
    glGenVertexArrays(1, &overlayVao_);
    glBindVertexArray(overlayVao_);
    glGenBuffers(1, &overlayVertices_.id);
    overlayVertices_.Upload(GL_ARRAY_BUFFER, nullptr, sizeof(OverlayVertex) * 4 * 256);
    const GLsizei stride = sizeof(OverlayVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, u)));
    glEnableVertexAttribArray(2);
    // Four bytes are normalized, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    glEnableVertexAttribArray(3);
    // Reads four floats starting at mode, so the three that follow it in OverlayVertex must stay
    // adjacent.
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(OverlayVertex, mode)));
    glGenBuffers(1, &overlayIndices_);
    // Called while the overlay vertex array is bound, so that the array records the index buffer.
    EnsureQuadIndices(1024);
    glBindVertexArray(0);
  }

  // Quad q uses vertices 4q .. 4q+3; the index list covers `quads` of them.
  void EnsureQuadIndices(size_t quads) {
    if (quads <= indexedQuads_) return;
    size_t count = std::max(quads, indexedQuads_ * 2);
    std::vector<uint32_t> indices(count * 6);
    for (uint32_t q = 0; q < count; ++q) {
      // Two triangles share the diagonal from the first to the third vertex; quad 1 gives 4, 5, 6
      // and 4, 6, 7.
      const uint32_t v = q * 4;
      const uint32_t quad[6] = {v, v + 1, v + 2, v, v + 2, v + 3};
      std::copy(quad, quad + 6, indices.begin() + q * 6);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    indexedQuads_ = count;
  }

  // Makes a framebuffer with only a depth texture, which ShadowPass fills and MeshPass samples.
  bool BuildShadowMap(std::string* error) {
    glGenTextures(1, &shadowTexture_);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    SetSampling(GL_LINEAR, GL_LINEAR);
    // Sampling returns the result of a depth comparison instead of the depth. With linear
    // filtering, neighbouring results can blend, which softens the shadow's edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, and desktop GL can call the framebuffer incomplete unless
    // drawing and reading colour are turned off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) *error = "the shadow map framebuffer is incomplete";
    return complete;
  }

  // Fills viewProj_, sunDir_, lightViewProj_ and shadowTexelWorld_ for the passes. It reads width_
  // and height_, so Render sets those first.
  void ComputeMatrices(const RenderFrame& frame) {
    const CameraView& cam = frame.camera;
    const glm::vec3 forward = cam.rotation * glm::vec3(0, 0, 1);
    viewProj_ = CameraViewProjection(cam, width_, height_);

    const SunLight& light = frame.light;
    // A zero direction cannot be normalized without dividing by zero, so the light then shines
    // straight down.
    glm::vec3 dir = glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
    // The light's direction is the way it travels; the shaders get the way towards the sun.
    sunDir_ = -dir;
    // The covered square lies ahead of the camera, so the map is not spent on what is behind it,
    // or around a fixed point.
    const glm::vec3 center = light.followCamera ? cam.position + forward * light.shadowDistance : light.shadowCenter;
    const float radius = std::max(light.shadowRadius, 0.5f);
    // lookAt breaks down when up and view direction are parallel, so a nearly vertical sun takes X
    // as up.
    const glm::vec3 lightUp = std::abs(dir.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // The eye sits two radii back and the projection below reaches four, so the centre lies
    // halfway in depth. With radius 10 the eye is 20 away and depths run from 0 to 40.
    glm::mat4 lightView = glm::lookAt(center - dir * radius * 2.0f, center, lightUp);
    // Snap the region to whole shadow texels so edges do not crawl as the camera moves.
    const float texel = 2.0f * radius / kShadowMapSize;
    glm::vec4 origin = lightView * glm::vec4(0, 0, 0, 1);
    // Moves the view so that the world origin falls on a whole texel. With radius 10.24 a texel is
    // 0.01; an origin at 0.034 snaps to 0.03, so the view shifts by -0.004.
    glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    lightView[3].x += snapped.x - origin.x;
    lightView[3].y += snapped.y - origin.y;
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f);
    lightViewProj_ = lightProj * lightView;
    shadowTexelWorld_ = texel;
  }

  // Shared by the shadow and mesh passes; the caller sets the program and state, and Render has
  // already uploaded the instances.
  void DrawInstanced(int kind) {
    const auto& list = batcher_.instances[kind];
    if (list.empty()) return;
    GpuMesh& mesh = meshes_[kind];
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                            static_cast<GLsizei>(list.size()));
    ++stats_.drawCalls;
  }

  void ShadowPass() {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // Without culling, one-sided geometry such as planes casts a shadow whichever side faces the
    // light.
    glDisable(GL_CULL_FACE);
    // Pushes stored depths away from the light, so surfaces do not shadow themselves through
    // rounding. It is turned off at the end, or the mesh pass would be shifted too.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(shadowProgram_.Id());
    shadowProgram_.Set("uLightViewProj", lightViewProj_);
    for (int k = 0; k < kMeshKindCount; ++k) DrawInstanced(k);
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Gives the mesh and sky programs the same colours, sun and camera position, so both work from
  // equal values. The program passed in must already be in use.
  void SetBackdrop(Program& p, const RenderFrame& frame) {
    const Environment& env = frame.environment;
    p.Set("uSkyTop", ToLinear(env.skyTop));
    p.Set("uSkyHorizon", ToLinear(env.skyHorizon));
    p.Set("uSkyGround", ToLinear(env.groundColor));
    p.Set("uSunDir", sunDir_);
    p.Set("uSunColor", ToLinear(frame.light.color) * frame.light.intensity);
    p.Set("uCameraPos", frame.camera.position);
  }

  // Draws the opaque meshes first, so that their depth can hide the sky and world overlays behind
  // them.
  void MeshPass(const RenderFrame& frame, bool shadows) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The camera looks down +Z with +X to the right, which mirrors the usual GL winding.
    glFrontFace(GL_CW);
    glUseProgram(meshProgram_.Id());
    Program& p = meshProgram_;
    SetBackdrop(p, frame);
    const Environment& env = frame.environment;
    const SunLight& light = frame.light;
    p.Set("uViewProj", viewProj_);
    p.Set("uLightViewProj", lightViewProj_);
    // One and a half shadow texels in world units, so the offset follows the shadow radius: a
    // texel of 0.01 gives 0.015.
    p.Set("uNormalOffset", shadowTexelWorld_ * 1.5f);
    p.Set("uLightColor", ToLinear(light.color) * light.intensity);
    p.Set("uAmbientSky", ToLinear(env.ambientSky) * env.ambientIntensity);
    p.Set("uAmbientGround", ToLinear(env.ambientGround) * env.ambientIntensity);
    // Keeps the end past the start, so the haze range is never zero or negative: 50 and 50 become
    // 50 and 50.01.
    p.Set("uHaze", glm::vec2(env.hazeStart, std::max(env.hazeEnd, env.hazeStart + 0.01f)));
    // When the shadow pass was skipped the map still holds an older frame or nothing, so strength
    // 0 goes to the shader.
    p.Set("uShadowStrength", shadows ? std::clamp(light.shadowStrength, 0.0f, 1.0f) : 0.0f);
    p.Set("uShadowTexel", 1.0f / kShadowMapSize);
    glActiveTexture(GL_TEXTURE0 + kShadowUnit);
    glBindTexture(GL_TEXTURE_2D, shadowTexture_);
    for (int k = 0; k < kMeshKindCount; ++k) {
      // Planes are often seen from both sides (a floor from below, a wall panel).
      if (static_cast<MeshKind>(k) == MeshKind::Plane) glDisable(GL_CULL_FACE);
      DrawInstanced(k);
      // Restored after each kind, so the exception for planes does not spread to the next one.
      glEnable(GL_CULL_FACE);
    }
    glFrontFace(GL_CCW);
  }

  // Runs after the meshes, so covered pixels can fail the depth test. LEQUAL admits a depth equal
  // to the cleared 1.0, which LESS would reject, and the sky writes no depth of its own.
  void SkyPass(const RenderFrame& frame) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_.Id());
    SetBackdrop(skyProgram_, frame);
    // Inverting the matrix the meshes used keeps the sky aligned with them.
    skyProgram_.Set("uInvViewProj", glm::inverse(viewProj_));
    // One triangle without vertex buffers; with no attributes bound, the shader has only the
    // vertex number to work from.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthFunc(GL_LESS);
  }

  // Binds both units for every batch, so no texture of the previous batch stays in use. An id that
  // is not loaded falls back to white.
  void BindBatchTextures(const OverlayBatch& b) {
    GLuint sprite = whiteTexture_, font = whiteTexture_;
    if (auto it = spriteTextures_.find(b.sprite); it != spriteTextures_.end()) sprite = it->second;
    if (auto it = fontTextures_.find(b.font); it != fontTextures_.end()) font = it->second;
    glActiveTexture(GL_TEXTURE0 + kSpriteUnit);
    glBindTexture(GL_TEXTURE_2D, sprite);
    glActiveTexture(GL_TEXTURE0 + kFontUnit);
    glBindTexture(GL_TEXTURE_2D, font);
  }

  // quadBase is where this group starts in the shared vertex buffer. With base 10 and firstQuad 2,
  // drawing starts at index 72, which is byte 288.
  void DrawBatches(const std::vector<OverlayBatch>& batches, size_t quadBase) {
    for (const OverlayBatch& b : batches) {
      BindBatchTextures(b);
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.quadCount * 6), GL_UNSIGNED_INT,
                     reinterpret_cast<void*>((quadBase + b.firstQuad) * 6 * sizeof(uint32_t)));
      ++stats_.drawCalls;
    }
  }

  // Joins world and screen vertices in one buffer, world first, so one upload serves both. The
  // screen batches therefore start at quad worldCount / 4.
  void OverlayPass() {
    const size_t worldCount = batcher_.worldVertices.size();
    const size_t screenCount = batcher_.screenVertices.size();
    if (worldCount + screenCount == 0) return;
    overlayScratch_.resize(worldCount + screenCount);
    std::copy(batcher_.worldVertices.begin(), batcher_.worldVertices.end(), overlayScratch_.begin());
    std::copy(batcher_.screenVertices.begin(), batcher_.screenVertices.end(), overlayScratch_.begin() + worldCount);
    // Bound before EnsureQuadIndices, which changes the index binding of the current vertex array.
    glBindVertexArray(overlayVao_);
    overlayVertices_.Upload(GL_ARRAY_BUFFER, overlayScratch_.data(), overlayScratch_.size() * sizeof(OverlayVertex));
    EnsureQuadIndices(overlayScratch_.size() / 4);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayIndices_);

    glUseProgram(overlayProgram_.Id());
    glEnable(GL_BLEND);
    // Colour blends by source alpha, while alpha adds up as coverage: 0.5 over 0.5 gives 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // Quads write no depth, so they cannot cut holes into each other; among themselves the batch
    // order decides what lies on top.
    glDepthMask(GL_FALSE);
    if (!batcher_.worldBatches.empty()) {
      // World quads are tested against the meshes' depth and vanish behind them, while screen
      // quads below skip the test and cover everything.
      glEnable(GL_DEPTH_TEST);
      glDepthFunc(GL_LEQUAL);
      overlayProgram_.Set("uTransform", viewProj_);
      DrawBatches(batcher_.worldBatches, 0);
    }
    if (!batcher_.screenBatches.empty()) {
      glDisable(GL_DEPTH_TEST);
      // Passing the height as bottom puts 0,0 at the top left with y down, as the canvas counts.
      const glm::mat4 ortho = glm::ortho(0.0f, static_cast<float>(width_), static_cast<float>(height_), 0.0f);
      overlayProgram_.Set("uTransform", ortho);
      DrawBatches(batcher_.screenBatches, worldCount / 4);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glActiveTexture(GL_TEXTURE0);
  }

  // GL skips names that are 0, so this also works after an Init that stopped halfway.
  void Destroy() {
    for (GpuMesh& m : meshes_) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
      glDeleteBuffers(1, &m.instances.id);
    }
    glDeleteVertexArrays(1, &overlayVao_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &overlayVertices_.id);
    glDeleteBuffers(1, &overlayIndices_);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTexture_);
    glDeleteTextures(1, &whiteTexture_);
    for (auto& [id, tex] : fontTextures_) glDeleteTextures(1, &tex);
    for (auto& [id, tex] : spriteTextures_) glDeleteTextures(1, &tex);
    meshProgram_.Destroy();
    shadowProgram_.Destroy();
    skyProgram_.Destroy();
    overlayProgram_.Destroy();
  }

  std::string description_;
  Program meshProgram_, shadowProgram_, skyProgram_, overlayProgram_;
  std::array<GpuMesh, kMeshKindCount> meshes_{};
  GLuint overlayVao_ = 0, overlayIndices_ = 0, emptyVao_ = 0;
  StreamBuffer overlayVertices_;
  // Quads the index buffer covers so far; draws must stay within it.
  size_t indexedQuads_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0, whiteTexture_ = 0;
  std::unordered_map<FontId, GLuint> fontTextures_;
  std::unordered_map<SpriteId, GLuint> spriteTextures_;
  FrameBatcher batcher_;
  // Kept between frames so that its memory is reused.
  std::vector<OverlayVertex> overlayScratch_;
  std::vector<uint8_t> scratchRow_;
  glm::mat4 viewProj_{1.0f}, lightViewProj_{1.0f};
  glm::vec3 sunDir_{0, 1, 0};
  float shadowTexelWorld_ = 0.01f;
  int width_ = 1, height_ = 1;
  // Set by the first Render; until then ReadPixels has no picture to return.
  bool drawn_ = false;
};

}  // namespace

// Needs a current context and a non-null error pointer. When Init fails, the unique_ptr destroys
// the half-built renderer, and the caller gets null with the reason in *error.
std::unique_ptr<Renderer> CreateGlRenderer(std::string* error) {
  auto renderer = std::make_unique<GlRenderer>();
  if (!renderer->Init(error)) return nullptr;
  return renderer;
}

}  // namespace rf

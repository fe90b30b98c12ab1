/*
 * Draws the GUI library's frame data with one OpenGL shader program, one vertex buffer and one
 * index buffer shared by all draw lists. The constructor puts the renderer's pointer into the GUI
 * library's IO, where the free functions at the end find it again, and gets the program from kept
 * bytes or else by compiling. If loading the functions or making the program fails, the renderer
 * stays installed but draws nothing. Each render saves the GL state it is about to change, sets
 * its own, uploads and draws list by list, then restores what it saved. The GL context and the GUI
 * library's context must both be current for the renderer's whole life, its destruction included.
 */
#include "ui/gui_renderer.hpp"

#include "ui/gl_framebuffers.hpp"
#include "ui/gui_program_cache.hpp"

#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>

#include <cstddef>
#include <cstdint>
#include <utility>

namespace mirefold::ui {

// The functions past OpenGL 1.1, which the GL library need not export: loaded by name.
struct GuiGlFunctions {
    PFNGLCREATESHADERPROC create_shader = nullptr;
    PFNGLSHADERSOURCEPROC shader_source = nullptr;
    PFNGLCOMPILESHADERPROC compile_shader = nullptr;
    PFNGLDELETESHADERPROC delete_shader = nullptr;
    PFNGLCREATEPROGRAMPROC create_program = nullptr;
    PFNGLDELETEPROGRAMPROC delete_program = nullptr;
    PFNGLATTACHSHADERPROC attach_shader = nullptr;
    PFNGLDETACHSHADERPROC detach_shader = nullptr;
    PFNGLLINKPROGRAMPROC link_program = nullptr;
    PFNGLGETPROGRAMIVPROC get_program_iv = nullptr;
    PFNGLPROGRAMPARAMETERIPROC program_parameter_i = nullptr;
    PFNGLGETPROGRAMBINARYPROC get_program_binary = nullptr;
    PFNGLPROGRAMBINARYPROC program_binary = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC get_uniform_location = nullptr;
    PFNGLGETATTRIBLOCATIONPROC get_attrib_location = nullptr;
    PFNGLUSEPROGRAMPROC use_program = nullptr;
    PFNGLUNIFORM1IPROC uniform_1i = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC uniform_matrix_4fv = nullptr;
    PFNGLGENBUFFERSPROC gen_buffers = nullptr;
    PFNGLDELETEBUFFERSPROC delete_buffers = nullptr;
    PFNGLBINDBUFFERPROC bind_buffer = nullptr;
    PFNGLBUFFERDATAPROC buffer_data = nullptr;
    PFNGLBUFFERSUBDATAPROC buffer_sub_data = nullptr;
    PFNGLGENVERTEXARRAYSPROC gen_vertex_arrays = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC delete_vertex_arrays = nullptr;
    PFNGLBINDVERTEXARRAYPROC bind_vertex_array = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enable_vertex_attrib_array = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC vertex_attrib_pointer = nullptr;
    PFNGLDRAWELEMENTSBASEVERTEXPROC draw_elements_base_vertex = nullptr;
    PFNGLBLENDEQUATIONPROC blend_equation = nullptr;
    PFNGLBLENDEQUATIONSEPARATEPROC blend_equation_separate = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC blend_func_separate = nullptr;
    PFNGLACTIVETEXTUREPROC active_texture = nullptr;
    PFNGLBINDSAMPLERPROC bind_sampler = nullptr;
    PFNGLRELEASESHADERCOMPILERPROC release_shader_compiler = nullptr;

    // Every one but the binary's and the compiler's release, which a driver may lack.
    bool load()
    {
        // A function added to this struct needs its member, its line here and, when drawing cannot
        // do without it, its place in the test below.
        load_gl_function(create_shader, "glCreateShader");
        load_gl_function(shader_source, "glShaderSource");
        load_gl_function(compile_shader, "glCompileShader");
        load_gl_function(delete_shader, "glDeleteShader");
        load_gl_function(create_program, "glCreateProgram");
        load_gl_function(delete_program, "glDeleteProgram");
        load_gl_function(attach_shader, "glAttachShader");
        load_gl_function(detach_shader, "glDetachShader");
        load_gl_function(link_program, "glLinkProgram");
        load_gl_function(get_program_iv, "glGetProgramiv");
        load_gl_function(program_parameter_i, "glProgramParameteri");
        load_gl_function(get_program_binary, "glGetProgramBinary");
        load_gl_function(program_binary, "glProgramBinary");
        load_gl_function(get_uniform_location, "glGetUniformLocation");
        load_gl_function(get_attrib_location, "glGetAttribLocation");
        load_gl_function(use_program, "glUseProgram");
        load_gl_function(uniform_1i, "glUniform1i");
        load_gl_function(uniform_matrix_4fv, "glUniformMatrix4fv");
        load_gl_function(gen_buffers, "glGenBuffers");
        load_gl_function(delete_buffers, "glDeleteBuffers");
        load_gl_function(bind_buffer, "glBindBuffer");
        load_gl_function(buffer_data, "glBufferData");
        load_gl_function(buffer_sub_data, "glBufferSubData");
        load_gl_function(gen_vertex_arrays, "glGenVertexArrays");
        load_gl_function(delete_vertex_arrays, "glDeleteVertexArrays");
        load_gl_function(bind_vertex_array, "glBindVertexArray");
        load_gl_function(enable_vertex_attrib_array, "glEnableVertexAttribArray");
        load_gl_function(vertex_attrib_pointer, "glVertexAttribPointer");
        load_gl_function(draw_elements_base_vertex, "glDrawElementsBaseVertex");
        load_gl_function(blend_equation, "glBlendEquation");
        load_gl_function(blend_equation_separate, "glBlendEquationSeparate");
        load_gl_function(blend_func_separate, "glBlendFuncSeparate");
        load_gl_function(active_texture, "glActiveTexture");
        load_gl_function(bind_sampler, "glBindSampler");
        load_gl_function(release_shader_compiler, "glReleaseShaderCompiler");
        // The pointers left out of this test may be null after a successful load, so they are
        // checked before use: the three for binaries through can_keep_binaries, the compiler's
        // release in compile().
        return create_shader && shader_source && compile_shader && delete_shader && create_program && delete_program && attach_shader
            && detach_shader && link_program && get_program_iv && get_uniform_location && get_attrib_location && use_program && uniform_1i
            && uniform_matrix_4fv && gen_buffers && delete_buffers && bind_buffer && buffer_data && buffer_sub_data && gen_vertex_arrays
            && delete_vertex_arrays && bind_vertex_array && enable_vertex_attrib_array && vertex_attrib_pointer && draw_elements_base_vertex
            && blend_equation && blend_equation_separate && blend_func_separate && active_texture && bind_sampler;
    }

    // Keeping a binary takes all three: the hint before linking, the read after it, and the
    // hand-over at a later start.
    bool can_keep_binaries() const { return get_program_binary && program_binary && program_parameter_i; }
};

namespace {

// The uniform and input names are looked up by these exact strings in the constructor, so a rename
// must be made in both places. The text is also part of program_key(), so any edit here makes
// binaries kept earlier count as foreign.
constexpr const char* VERTEX_SHADER = "#version 330\n"
                                      "uniform mat4 ProjMtx;\n"
                                      "in vec2 Position;\n"
                                      "in vec2 UV;\n"
                                      "in vec4 Color;\n"
                                      "out vec2 Frag_UV;\n"
                                      "out vec4 Frag_Color;\n"
                                      "void main()\n"
                                      "{\n"
                                      "    Frag_UV = UV;\n"
                                      "    Frag_Color = Color;\n"
                                      "    gl_Position = ProjMtx * vec4(Position.xy,0,1);\n"
                                      "}\n";

// The texture's colour is multiplied by the vertex colour, so a white texel leaves the vertex
// colour as it is and a transparent one draws nothing.
constexpr const char* FRAGMENT_SHADER = "#version 330\n"
                                        "uniform sampler2D Texture;\n"
                                        "in vec2 Frag_UV;\n"
                                        "in vec4 Frag_Color;\n"
                                        "out vec4 Out_Color;\n"
                                        "void main()\n"
                                        "{\n"
                                        "    Out_Color = Frag_Color * texture(Texture, Frag_UV.st);\n"
                                        "}\n";

// A driver's binary of two small shaders is kilobytes; anything near this is no program of ours.
constexpr GLint MOST_BINARY_BYTES = 16 << 20;
// A software rasteriser keeps a frame's triangles, sorted into the tiles they cross, until it is
// flushed: a window of text is megabytes of them, and at the first frame every page of that is
// new memory (about a thousand page faults before the window shows). Flushed whenever a few
// hundred triangles were drawn since the last flush, it draws each part into the same memory.
constexpr GLsizei SOFTWARE_FLUSH_INDICES = 900;

// glGetString gives null when it fails, and building a std::string from null is undefined, hence
// the empty string instead.
std::string gl_string(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// What a kept binary was made from: a binary is taken back only by the same driver, of the same
// version, for the same shaders.
std::string program_key()
{
    // Saving and loading both build the key here, so the two agree as long as the driver and the
    // shader texts stay the same. The line breaks keep the driver's three strings apart.
    return gl_string(GL_VENDOR) + '\n' + gl_string(GL_RENDERER) + '\n' + gl_string(GL_VERSION) + '\n' + VERTEX_SHADER + FRAGMENT_SHADER;
}

// Serves both ways of getting a program. The status starts as GL_FALSE, so a query that fails and
// writes nothing counts as not linked.
bool linked(const GuiGlFunctions& gl, GLuint program)
{
    GLint status = GL_FALSE;
    gl.get_program_iv(program, GL_LINK_STATUS, &status);
    return status == GL_TRUE;
}

// The context is tested first because GetIO needs one. The cast relies on the slot holding either
// null or the GuiRenderer its constructor wrote there.
GuiRenderer* installed()
{
    return ImGui::GetCurrentContext() ? static_cast<GuiRenderer*>(ImGui::GetIO().BackendRendererUserData) : nullptr;
}

}

// Everything the renderer owns in the GL context. An object name of 0 means not made yet, which
// the destructor relies on after a start that failed halfway.
struct GuiRenderer::State {
    GuiGlFunctions gl;
    bool started = false;
    GLuint program = 0;
    // Set when the program was compiled at this start and the driver can give it back as a binary.
    bool keep = false;
    // The driver rasterises on the processor.
    bool software = false;
    // -1 is GL's own value for a uniform that was not found; setting a uniform at that place is
    // silently ignored.
    GLint texture_place = -1, projection_place = -1;
    GLuint position = 0, uv = 0, colour = 0;
    GLuint vertices = 0, indices = 0, vertex_array = 0;
    // Bytes of storage the two buffers have now, not the bytes in use. They must change together
    // with the buffer_data calls in render, or an upload could run past the storage.
    GLsizeiptr vertex_capacity = 0, index_capacity = 0;

    // Tries to make the program from kept bytes. Any false answer leaves `program` at 0, so the
    // constructor can go on to compile(). `keep` stays false on success, since the bytes to keep
    // already exist.
    bool take(std::string_view bytes)
    {
        if (!gl.can_keep_binaries())
            return false;
        auto kept = load_gui_program(bytes, program_key());
        if (!kept)
            return false;
        GLuint made = gl.create_program();
        gl.program_binary(made, kept->format, kept->binary.data(), static_cast<GLsizei>(kept->binary.size()));
        // The driver refuses a binary it cannot use (another build of it) with an unlinked program.
        if (!linked(gl, made)) {
            // The refused program object is still a GL object and has to be deleted, as nothing
            // else remembers its name.
            gl.delete_program(made);
            return false;
        }
        program = made;
        return true;
    }

    // Builds the program from the sources. The shaders' compile status is not asked for: a shader
    // that failed to compile makes the link fail, and linked() catches that below.
    bool compile()
    {
        GLuint shaders[2] = { gl.create_shader(GL_VERTEX_SHADER), gl.create_shader(GL_FRAGMENT_SHADER) };
        const char* sources[2] = { VERTEX_SHADER, FRAGMENT_SHADER };
        GLuint made = gl.create_program();
        for (int i = 0; i < 2; ++i) {
            gl.shader_source(shaders[i], 1, &sources[i], nullptr);
            gl.compile_shader(shaders[i]);
            gl.attach_shader(made, shaders[i]);
        }
        GLint formats = 0;
        if (gl.can_keep_binaries()) {
            // A driver may export the functions and still offer no binary format. `formats` then
            // stays 0, as it does when the functions are lacking, and nothing is offered for
            // keeping.
            glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
            // The hint only counts for a later link, so it must come before link_program.
            if (formats > 0)
                gl.program_parameter_i(made, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
        }
        gl.link_program(made);
        // The linked program holds its own executable and no longer needs the shader objects.
        // Detaching matters too: a deleted shader lives on for as long as it is attached to a
        // program. This happens before the link check, so a failed link leaves no shaders behind.
        for (GLuint shader : shaders) {
            gl.detach_shader(made, shader);
            gl.delete_shader(shader);
        }
        // Nothing compiles another program. The GL library keeps what it needs to compile GLSL
        // (with a software renderer, the built-in function library: megabytes) for as long as the
        // context lives unless told it may let it go.
        if (gl.release_shader_compiler)
            gl.release_shader_compiler();
        if (!linked(gl, made)) {
            gl.delete_program(made);
            return false;
        }
        program = made;
        keep = formats > 0;
        return true;
    }

    // Sets all the state the draws share, leaving only the texture and the scissor box to each
    // command. It runs at the start of a frame and again whenever a list asks for a reset, so it
    // must not count on anything set earlier in the frame.
    void set_up(const ImDrawData& frame, int width, int height)
    {
        glEnable(GL_BLEND);
        gl.blend_equation(GL_FUNC_ADD);
        // Colour is weighted by the source's alpha, but alpha itself by one, so drawing over an
        // opaque framebuffer keeps it opaque: alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the
        // colour's factors would give 0.25 + 0.5 = 0.75.
        gl.blend_func_separate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_SCISSOR_TEST);
        glViewport(0, 0, width, height);
        float l = frame.DisplayPos.x, r = frame.DisplayPos.x + frame.DisplaySize.x;
        float t = frame.DisplayPos.y, b = frame.DisplayPos.y + frame.DisplaySize.y;
        // Maps display coordinates, with y growing downwards, to GL's -1 to 1 with y growing
        // upwards. For a display at (0, 0) of 800 by 600, x = 800 gives 2 - 1 = 1, y = 0 gives 1
        // and y = 600 gives -2 + 1 = -1. Each inner row is one column of the matrix, so it is
        // passed untransposed.
        const float projection[4][4] = {
            { 2.0f / (r - l), 0.0f, 0.0f, 0.0f },
            { 0.0f, 2.0f / (t - b), 0.0f, 0.0f },
            { 0.0f, 0.0f, -1.0f, 0.0f },
            { (r + l) / (l - r), (t + b) / (b - t), 0.0f, 1.0f },
        };
        gl.use_program(program);
        // Unit 0 is the one render makes active before it binds any texture.
        gl.uniform_1i(texture_place, 0);
        gl.uniform_matrix_4fv(projection_place, 1, GL_FALSE, &projection[0][0]);
        // Sampling as the texture's own parameters say.
        gl.bind_sampler(0, 0);
        // The vertex array comes first because it records the index buffer binding and the
        // attribute settings that follow. The vertex buffer must in turn be bound before the
        // pointer calls, each of which records the buffer bound at that moment.
        gl.bind_vertex_array(vertex_array);
        gl.bind_buffer(GL_ARRAY_BUFFER, vertices);
        gl.bind_buffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        gl.enable_vertex_attrib_array(position);
        gl.enable_vertex_attrib_array(uv);
        gl.enable_vertex_attrib_array(colour);
        gl.vertex_attrib_pointer(position, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
        gl.vertex_attrib_pointer(uv, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
        // The colour is four bytes, normalised on the way in: 255 reaches the shader as 1.0.
        gl.vertex_attrib_pointer(colour, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    }
};

GuiRenderer::GuiRenderer(std::string_view kept) : m(std::make_unique<State>())
{
    ImGuiIO& io = ImGui::GetIO();
    io.BackendRendererUserData = this;
    io.BackendRendererName = "mirefold_gl3";
    // Draws honour a command's vertex offset, so one list may hold more vertices than 16-bit
    // indices reach.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    State& s = *m;
    // The order matters: nothing can be called before the functions are loaded, and the shaders
    // are compiled only when the kept bytes were refused. On failure `started` stays false.
    if (!s.gl.load() || !(s.take(kept) || s.compile()))
        return;
    s.texture_place = s.gl.get_uniform_location(s.program, "Texture");
    s.projection_place = s.gl.get_uniform_location(s.program, "ProjMtx");
    // The linker chooses these places, so they are asked of the program itself, whether it came
    // from kept bytes or from a compile.
    s.position = static_cast<GLuint>(s.gl.get_attrib_location(s.program, "Position"));
    s.uv = static_cast<GLuint>(s.gl.get_attrib_location(s.program, "UV"));
    s.colour = static_cast<GLuint>(s.gl.get_attrib_location(s.program, "Color"));
    s.gl.gen_buffers(1, &s.vertices);
    s.gl.gen_buffers(1, &s.indices);
    s.gl.gen_vertex_arrays(1, &s.vertex_array);
    std::string renderer = gl_string(GL_RENDERER);
    // Mesa's software rasterisers give their names in the renderer string; only for them does
    // render flush in the middle of a frame.
    s.software = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos;
    // Set last, so render can take every object above as made.
    s.started = true;
}

GuiRenderer::~GuiRenderer()
{
    // Each object is deleted only if it was made. This also covers a failed load, where the delete
    // functions may be null: all names are still 0 then, so none of them is called.
    State& s = *m;
    if (s.vertex_array)
        s.gl.delete_vertex_arrays(1, &s.vertex_array);
    if (s.vertices)
        s.gl.delete_buffers(1, &s.vertices);
    if (s.indices)
        s.gl.delete_buffers(1, &s.indices);
    if (s.program)
        s.gl.delete_program(s.program);
    ImGuiIO& io = ImGui::GetIO();
    // Only its own entry is taken back, so a renderer installed after this one stays in place.
    if (io.BackendRendererUserData == this) {
        io.BackendRendererUserData = nullptr;
        io.BackendRendererName = nullptr;
        io.BackendFlags &= ~ImGuiBackendFlags_RendererHasVtxOffset;
    }
}

bool GuiRenderer::started() const
{
    return m->started;
}

void GuiRenderer::render(const ImDrawData& frame)
{
    State& s = *m;
    // The size in framebuffer pixels: a display of 800 by 600 at scale 2 is 1600 by 1200. An empty
    // display, such as a minimised window's, ends here, before the projection would divide by its
    // zero size.
    auto const width = static_cast<int>(frame.DisplaySize.x * frame.FramebufferScale.x);
    auto const height = static_cast<int>(frame.DisplaySize.y * frame.FramebufferScale.y);
    if (!s.started || width <= 0 || height <= 0)
        return;
    auto const& gl = s.gl;

    GLint last_active_texture = 0, last_program = 0, last_texture = 0, last_sampler = 0, last_array_buffer = 0, last_vertex_array = 0;
    GLint last_viewport[4] {}, last_scissor[4] {};
    GLint last_src_rgb = 0, last_dst_rgb = 0, last_src_alpha = 0, last_dst_alpha = 0, last_equation_rgb = 0, last_equation_alpha = 0;
    // The active unit is read before switching to unit 0, because the texture and sampler bindings
    // read below are those of whichever unit is active.
    glGetIntegerv(GL_ACTIVE_TEXTURE, &last_active_texture);
    gl.active_texture(GL_TEXTURE0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &last_program);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &last_texture);
    glGetIntegerv(GL_SAMPLER_BINDING, &last_sampler);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &last_array_buffer);
    // The index buffer binding is not saved by itself: it belongs to the vertex array and comes
    // back with it.
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &last_vertex_array);
    glGetIntegerv(GL_VIEWPORT, last_viewport);
    glGetIntegerv(GL_SCISSOR_BOX, last_scissor);
    glGetIntegerv(GL_BLEND_SRC_RGB, &last_src_rgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &last_dst_rgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &last_src_alpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &last_dst_alpha);
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &last_equation_rgb);
    glGetIntegerv(GL_BLEND_EQUATION_ALPHA, &last_equation_alpha);
    GLboolean last_blend = glIsEnabled(GL_BLEND), last_cull = glIsEnabled(GL_CULL_FACE), last_depth = glIsEnabled(GL_DEPTH_TEST);
    GLboolean last_stencil = glIsEnabled(GL_STENCIL_TEST), last_scissor_test = glIsEnabled(GL_SCISSOR_TEST);

    s.set_up(frame, width, height);
    ImVec2 const origin = frame.DisplayPos, scale = frame.FramebufferScale;
    // The GUI library can be built with 16-bit or 32-bit indices; the draw call follows the size
    // it was built with.
    constexpr GLenum INDEX_TYPE = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    GLsizei unflushed = 0;
    for (int n = 0; n < frame.CmdListsCount; ++n) {
        const ImDrawList& list = *frame.CmdLists[n];
        auto const vertex_bytes = static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert));
        auto const index_bytes = static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
        // The buffers grow to the largest list and are written in place after that.
        if (s.vertex_capacity < vertex_bytes) {
            // Passing null gives the buffer new storage without filling it. After a list of 40000
            // bytes, one of 10000 reuses the storage, while one of 50000 makes it anew.
            s.vertex_capacity = vertex_bytes;
            gl.buffer_data(GL_ARRAY_BUFFER, vertex_bytes, nullptr, GL_STREAM_DRAW);
        }
        if (s.index_capacity < index_bytes) {
            s.index_capacity = index_bytes;
            gl.buffer_data(GL_ELEMENT_ARRAY_BUFFER, index_bytes, nullptr, GL_STREAM_DRAW);
        }
        // Both uploads go to whatever is bound to the two targets, which set_up made the
        // renderer's own buffers. Each list overwrites the one before from offset 0; GL still
        // draws earlier commands with the data they were issued with.
        gl.buffer_sub_data(GL_ARRAY_BUFFER, 0, vertex_bytes, list.VtxBuffer.Data);
        gl.buffer_sub_data(GL_ELEMENT_ARRAY_BUFFER, 0, index_bytes, list.IdxBuffer.Data);
        for (const ImDrawCmd& cmd : list.CmdBuffer) {
            // A callback command draws no triangles itself. The reset value is a marker and not a
            // function that does the work, so it has to be recognised before the call.
            if (cmd.UserCallback) {
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState)
                    s.set_up(frame, width, height);
                else
                    cmd.UserCallback(&list, &cmd);
                continue;
            }
            // Clip rectangles are corners in display coordinates: x and y the upper left, z and w
            // the lower right. With the origin at x = 100 and scale 2, a clip from 150 to 250
            // becomes pixels 100 to 300.
            ImVec2 const low((cmd.ClipRect.x - origin.x) * scale.x, (cmd.ClipRect.y - origin.y) * scale.y);
            // The scissor box wants its lower edge counted from below, so in a framebuffer 1200
            // rows high a high.y of 300 becomes row 900.
            ImVec2 const high((cmd.ClipRect.z - origin.x) * scale.x, (cmd.ClipRect.w - origin.y) * scale.y);
            // Nothing could show through an empty rectangle, and glScissor rejects a negative
            // size, which would leave the previous command's box in force.
            if (high.x <= low.x || high.y <= low.y)
                continue;
            // Rows count from the foot of the framebuffer.
            glScissor(static_cast<int>(low.x), static_cast<int>(static_cast<float>(height) - high.y), static_cast<int>(high.x - low.x),
                static_cast<int>(high.y - low.y));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID())));
            // IdxOffset counts indices while GL wants bytes into the bound index buffer: 300 with
            // 16-bit indices is byte 600. VtxOffset is added to each index after it is read, so
            // index 5 with an offset of 65536 takes vertex 65541.
            gl.draw_elements_base_vertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), INDEX_TYPE,
                reinterpret_cast<void*>(static_cast<std::intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))), static_cast<GLint>(cmd.VtxOffset));
            // The count runs on across commands and lists. A command is never split: one of 1200
            // indices is drawn whole and flushed after.
            unflushed += static_cast<GLsizei>(cmd.ElemCount);
            if (s.software && unflushed >= SOFTWARE_FLUSH_INDICES) {
                glFlush();
                unflushed = 0;
            }
        }
    }

    // Texture and sampler go back while unit 0 is still active, since glBindTexture works on the
    // active unit; only then is the former unit made active again.
    gl.use_program(static_cast<GLuint>(last_program));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(last_texture));
    gl.bind_sampler(0, static_cast<GLuint>(last_sampler));
    gl.active_texture(static_cast<GLenum>(last_active_texture));
    gl.bind_vertex_array(static_cast<GLuint>(last_vertex_array));
    // The vertex buffer binding is not part of the vertex array, so it needs restoring on its own.
    gl.bind_buffer(GL_ARRAY_BUFFER, static_cast<GLuint>(last_array_buffer));
    // Colour and alpha were saved apart and may differ, hence the separate forms here and below.
    gl.blend_equation_separate(static_cast<GLenum>(last_equation_rgb), static_cast<GLenum>(last_equation_alpha));
    gl.blend_func_separate(static_cast<GLenum>(last_src_rgb), static_cast<GLenum>(last_dst_rgb), static_cast<GLenum>(last_src_alpha),
        static_cast<GLenum>(last_dst_alpha));
    auto restore = [](GLenum capability, GLboolean on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    };
    restore(GL_BLEND, last_blend);
    restore(GL_CULL_FACE, last_cull);
    restore(GL_DEPTH_TEST, last_depth);
    restore(GL_STENCIL_TEST, last_stencil);
    restore(GL_SCISSOR_TEST, last_scissor_test);
    glViewport(last_viewport[0], last_viewport[1], last_viewport[2], last_viewport[3]);
    glScissor(last_scissor[0], last_scissor[1], last_scissor[2], last_scissor[3]);
}

std::optional<std::string> GuiRenderer::take_program_to_keep()
{
    State& s = *m;
    // The flag is cleared before anything can fail, so the binary is offered at most once per
    // start and a failed try is not repeated. A program that came from kept bytes never sets it.
    if (!std::exchange(s.keep, false))
        return std::nullopt;
    GLint size = 0;
    s.gl.get_program_iv(s.program, GL_PROGRAM_BINARY_LENGTH, &size);
    // Checked before the allocation; a driver with no binary to give reports a length of 0.
    if (size <= 0 || size > MOST_BINARY_BYTES)
        return std::nullopt;
    std::string binary(static_cast<std::size_t>(size), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    s.gl.get_program_binary(s.program, size, &written, &format, binary.data());
    // `written` stays 0 if the call fails. It may also be less than the length announced, so the
    // string is cut to it and the saved length and digest cover only bytes the driver wrote.
    if (written <= 0 || written > size)
        return std::nullopt;
    binary.resize(static_cast<std::size_t>(written));
    return save_gui_program(program_key(), static_cast<std::uint32_t>(format), binary);
}

// Without a GUI context or an installed renderer this does nothing.
void render_gui(const ImDrawData& frame)
{
    if (GuiRenderer* renderer = installed())
        renderer->render(frame);
}

std::optional<std::string> take_gui_program_to_keep()
{
    GuiRenderer* renderer = installed();
    // No renderer gives the same answer as one with nothing to keep, so a caller needs to handle
    // only one case.
    return renderer ? renderer->take_program_to_keep() : std::nullopt;
}

}

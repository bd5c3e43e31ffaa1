// X-macro lists of every entry point and extension flag of GlFunctionTable.
//
// One list per group, in table order. An entry is X(pfnType, name); the
// table declares, resolves, clears and counts its entries from these lists,
// so the order here is the order of the fields. Flags are X(extension) and
// become has_<extension>; a scan row is X("listed name", flag extension).
#pragma once

// The Windows opengl32 library exports nothing newer than OpenGL 1.1, so these and the following
// core groups have to be asked of the driver at run time. The type in a row fixes the signature of
// the field beside it: a type that belongs to another function would give callers the wrong
// parameters. A row added at the end needs a backslash put on the row before it, or the list stops
// short.
#define ZARNIK_GL_VERSION_1_2(X) \
    X(PFNGLCOPYTEXSUBIMAGE3DPROC, glCopyTexSubImage3D) \
    X(PFNGLDRAWRANGEELEMENTSPROC, glDrawRangeElements) \
    X(PFNGLTEXIMAGE3DPROC, glTexImage3D) \
    X(PFNGLTEXSUBIMAGE3DPROC, glTexSubImage3D)

// 32 of the 46 entries are the glMultiTexCoord family: 1 to 4 coordinates, times the types d, f, i
// and s, times a plain form and a v form that reads an array. These, glClientActiveTexture and the
// transpose matrix calls belong to fixed-function drawing, so a core profile context need not
// offer them.
#define ZARNIK_GL_VERSION_1_3(X) \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture) \
    X(PFNGLSAMPLECOVERAGEPROC, glSampleCoverage) \
    X(PFNGLCOMPRESSEDTEXIMAGE3DPROC, glCompressedTexImage3D) \
    X(PFNGLCOMPRESSEDTEXIMAGE2DPROC, glCompressedTexImage2D) \
    X(PFNGLCOMPRESSEDTEXIMAGE1DPROC, glCompressedTexImage1D) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC, glCompressedTexSubImage3D) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC, glCompressedTexSubImage2D) \
    X(PFNGLCOMPRESSEDTEXSUBIMAGE1DPROC, glCompressedTexSubImage1D) \
    X(PFNGLGETCOMPRESSEDTEXIMAGEPROC, glGetCompressedTexImage) \
    X(PFNGLCLIENTACTIVETEXTUREPROC, glClientActiveTexture) \
    X(PFNGLMULTITEXCOORD1DPROC, glMultiTexCoord1d) \
    X(PFNGLMULTITEXCOORD1DVPROC, glMultiTexCoord1dv) \
    X(PFNGLMULTITEXCOORD1FPROC, glMultiTexCoord1f) \
    X(PFNGLMULTITEXCOORD1FVPROC, glMultiTexCoord1fv) \
    X(PFNGLMULTITEXCOORD1IPROC, glMultiTexCoord1i) \
    X(PFNGLMULTITEXCOORD1IVPROC, glMultiTexCoord1iv) \
    X(PFNGLMULTITEXCOORD1SPROC, glMultiTexCoord1s) \
    X(PFNGLMULTITEXCOORD1SVPROC, glMultiTexCoord1sv) \
    X(PFNGLMULTITEXCOORD2DPROC, glMultiTexCoord2d) \
    X(PFNGLMULTITEXCOORD2DVPROC, glMultiTexCoord2dv) \
    X(PFNGLMULTITEXCOORD2FPROC, glMultiTexCoord2f) \
    X(PFNGLMULTITEXCOORD2FVPROC, glMultiTexCoord2fv) \
    X(PFNGLMULTITEXCOORD2IPROC, glMultiTexCoord2i) \
    X(PFNGLMULTITEXCOORD2IVPROC, glMultiTexCoord2iv) \
    X(PFNGLMULTITEXCOORD2SPROC, glMultiTexCoord2s) \
    X(PFNGLMULTITEXCOORD2SVPROC, glMultiTexCoord2sv) \
    X(PFNGLMULTITEXCOORD3DPROC, glMultiTexCoord3d) \
    X(PFNGLMULTITEXCOORD3DVPROC, glMultiTexCoord3dv) \
    X(PFNGLMULTITEXCOORD3FPROC, glMultiTexCoord3f) \
    X(PFNGLMULTITEXCOORD3FVPROC, glMultiTexCoord3fv) \
    X(PFNGLMULTITEXCOORD3IPROC, glMultiTexCoord3i) \
    X(PFNGLMULTITEXCOORD3IVPROC, glMultiTexCoord3iv) \
    X(PFNGLMULTITEXCOORD3SPROC, glMultiTexCoord3s) \
    X(PFNGLMULTITEXCOORD3SVPROC, glMultiTexCoord3sv) \
    X(PFNGLMULTITEXCOORD4DPROC, glMultiTexCoord4d) \
    X(PFNGLMULTITEXCOORD4DVPROC, glMultiTexCoord4dv) \
    X(PFNGLMULTITEXCOORD4FPROC, glMultiTexCoord4f) \
    X(PFNGLMULTITEXCOORD4FVPROC, glMultiTexCoord4fv) \
    X(PFNGLMULTITEXCOORD4IPROC, glMultiTexCoord4i) \
    X(PFNGLMULTITEXCOORD4IVPROC, glMultiTexCoord4iv) \
    X(PFNGLMULTITEXCOORD4SPROC, glMultiTexCoord4s) \
    X(PFNGLMULTITEXCOORD4SVPROC, glMultiTexCoord4sv) \
    X(PFNGLLOADTRANSPOSEMATRIXFPROC, glLoadTransposeMatrixf) \
    X(PFNGLLOADTRANSPOSEMATRIXDPROC, glLoadTransposeMatrixd) \
    X(PFNGLMULTTRANSPOSEMATRIXFPROC, glMultTransposeMatrixf) \
    X(PFNGLMULTTRANSPOSEMATRIXDPROC, glMultTransposeMatrixd)

// A mixed group: the blend, multi-draw and point parameter calls still belong to the core profile,
// while fog coordinates, secondary colours and window positions are fixed-function and may be
// absent there. glSecondaryColor3 comes in eight types, each with a plain and a v form, which
// makes 16 entries.
#define ZARNIK_GL_VERSION_1_4(X) \
    X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate) \
    X(PFNGLMULTIDRAWARRAYSPROC, glMultiDrawArrays) \
    X(PFNGLMULTIDRAWELEMENTSPROC, glMultiDrawElements) \
    X(PFNGLPOINTPARAMETERFPROC, glPointParameterf) \
    X(PFNGLPOINTPARAMETERFVPROC, glPointParameterfv) \
    X(PFNGLPOINTPARAMETERIPROC, glPointParameteri) \
    X(PFNGLPOINTPARAMETERIVPROC, glPointParameteriv) \
    X(PFNGLFOGCOORDFPROC, glFogCoordf) \
    X(PFNGLFOGCOORDFVPROC, glFogCoordfv) \
    X(PFNGLFOGCOORDDPROC, glFogCoordd) \
    X(PFNGLFOGCOORDDVPROC, glFogCoorddv) \
    X(PFNGLFOGCOORDPOINTERPROC, glFogCoordPointer) \
    X(PFNGLSECONDARYCOLOR3BPROC, glSecondaryColor3b) \
    X(PFNGLSECONDARYCOLOR3BVPROC, glSecondaryColor3bv) \
    X(PFNGLSECONDARYCOLOR3DPROC, glSecondaryColor3d) \
    X(PFNGLSECONDARYCOLOR3DVPROC, glSecondaryColor3dv) \
    X(PFNGLSECONDARYCOLOR3FPROC, glSecondaryColor3f) \
    X(PFNGLSECONDARYCOLOR3FVPROC, glSecondaryColor3fv) \
    X(PFNGLSECONDARYCOLOR3IPROC, glSecondaryColor3i) \
    X(PFNGLSECONDARYCOLOR3IVPROC, glSecondaryColor3iv) \
    X(PFNGLSECONDARYCOLOR3SPROC, glSecondaryColor3s) \
    X(PFNGLSECONDARYCOLOR3SVPROC, glSecondaryColor3sv) \
    X(PFNGLSECONDARYCOLOR3UBPROC, glSecondaryColor3ub) \
    X(PFNGLSECONDARYCOLOR3UBVPROC, glSecondaryColor3ubv) \
    X(PFNGLSECONDARYCOLOR3UIPROC, glSecondaryColor3ui) \
    X(PFNGLSECONDARYCOLOR3UIVPROC, glSecondaryColor3uiv) \
    X(PFNGLSECONDARYCOLOR3USPROC, glSecondaryColor3us) \
    X(PFNGLSECONDARYCOLOR3USVPROC, glSecondaryColor3usv) \
    X(PFNGLSECONDARYCOLORPOINTERPROC, glSecondaryColorPointer) \
    X(PFNGLWINDOWPOS2DPROC, glWindowPos2d) \
    X(PFNGLWINDOWPOS2DVPROC, glWindowPos2dv) \
    X(PFNGLWINDOWPOS2FPROC, glWindowPos2f) \
    X(PFNGLWINDOWPOS2FVPROC, glWindowPos2fv) \
    X(PFNGLWINDOWPOS2IPROC, glWindowPos2i) \
    X(PFNGLWINDOWPOS2IVPROC, glWindowPos2iv) \
    X(PFNGLWINDOWPOS2SPROC, glWindowPos2s) \
    X(PFNGLWINDOWPOS2SVPROC, glWindowPos2sv) \
    X(PFNGLWINDOWPOS3DPROC, glWindowPos3d) \
    X(PFNGLWINDOWPOS3DVPROC, glWindowPos3dv) \
    X(PFNGLWINDOWPOS3FPROC, glWindowPos3f) \
    X(PFNGLWINDOWPOS3FVPROC, glWindowPos3fv) \
    X(PFNGLWINDOWPOS3IPROC, glWindowPos3i) \
    X(PFNGLWINDOWPOS3IVPROC, glWindowPos3iv) \
    X(PFNGLWINDOWPOS3SPROC, glWindowPos3s) \
    X(PFNGLWINDOWPOS3SVPROC, glWindowPos3sv) \
    X(PFNGLBLENDCOLORPROC, glBlendColor) \
    X(PFNGLBLENDEQUATIONPROC, glBlendEquation)

// Queries first, then buffer objects. The query results here are 32 bits wide; the 64-bit readers
// are in ZARNIK_GL_ARB_timer_query. A pointer from glMapBuffer is valid until glUnmapBuffer, and a
// false return from that means the contents were lost and must be written again.
#define ZARNIK_GL_VERSION_1_5(X) \
    X(PFNGLGENQUERIESPROC, glGenQueries) \
    X(PFNGLDELETEQUERIESPROC, glDeleteQueries) \
    X(PFNGLISQUERYPROC, glIsQuery) \
    X(PFNGLBEGINQUERYPROC, glBeginQuery) \
    X(PFNGLENDQUERYPROC, glEndQuery) \
    X(PFNGLGETQUERYIVPROC, glGetQueryiv) \
    X(PFNGLGETQUERYOBJECTIVPROC, glGetQueryObjectiv) \
    X(PFNGLGETQUERYOBJECTUIVPROC, glGetQueryObjectuiv) \
    X(PFNGLBINDBUFFERPROC, glBindBuffer) \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers) \
    X(PFNGLGENBUFFERSPROC, glGenBuffers) \
    X(PFNGLISBUFFERPROC, glIsBuffer) \
    X(PFNGLBUFFERDATAPROC, glBufferData) \
    X(PFNGLBUFFERSUBDATAPROC, glBufferSubData) \
    X(PFNGLGETBUFFERSUBDATAPROC, glGetBufferSubData) \
    X(PFNGLMAPBUFFERPROC, glMapBuffer) \
    X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer) \
    X(PFNGLGETBUFFERPARAMETERIVPROC, glGetBufferParameteriv) \
    X(PFNGLGETBUFFERPOINTERVPROC, glGetBufferPointerv)

// Shaders, programs, uniforms and generic vertex attributes. The glVertexAttrib4N forms scale
// integers, so 255 given to glVertexAttrib4Nub arrives as 1.0, while glVertexAttrib4ubv passes it
// on as 255.0. The glUniform calls act on the program in use at that moment, so glUseProgram comes
// first.
#define ZARNIK_GL_VERSION_2_0(X) \
    X(PFNGLBLENDEQUATIONSEPARATEPROC, glBlendEquationSeparate) \
    X(PFNGLDRAWBUFFERSPROC, glDrawBuffers) \
    X(PFNGLSTENCILOPSEPARATEPROC, glStencilOpSeparate) \
    X(PFNGLSTENCILFUNCSEPARATEPROC, glStencilFuncSeparate) \
    X(PFNGLSTENCILMASKSEPARATEPROC, glStencilMaskSeparate) \
    X(PFNGLATTACHSHADERPROC, glAttachShader) \
    X(PFNGLBINDATTRIBLOCATIONPROC, glBindAttribLocation) \
    X(PFNGLCOMPILESHADERPROC, glCompileShader) \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram) \
    X(PFNGLCREATESHADERPROC, glCreateShader) \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram) \
    X(PFNGLDELETESHADERPROC, glDeleteShader) \
    X(PFNGLDETACHSHADERPROC, glDetachShader) \
    X(PFNGLDISABLEVERTEXATTRIBARRAYPROC, glDisableVertexAttribArray) \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray) \
    X(PFNGLGETACTIVEATTRIBPROC, glGetActiveAttrib) \
    X(PFNGLGETACTIVEUNIFORMPROC, glGetActiveUniform) \
    X(PFNGLGETATTACHEDSHADERSPROC, glGetAttachedShaders) \
    X(PFNGLGETATTRIBLOCATIONPROC, glGetAttribLocation) \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv) \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog) \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv) \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog) \
    X(PFNGLGETSHADERSOURCEPROC, glGetShaderSource) \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
    X(PFNGLGETUNIFORMFVPROC, glGetUniformfv) \
    X(PFNGLGETUNIFORMIVPROC, glGetUniformiv) \
    X(PFNGLGETVERTEXATTRIBDVPROC, glGetVertexAttribdv) \
    X(PFNGLGETVERTEXATTRIBFVPROC, glGetVertexAttribfv) \
    X(PFNGLGETVERTEXATTRIBIVPROC, glGetVertexAttribiv) \
    X(PFNGLGETVERTEXATTRIBPOINTERVPROC, glGetVertexAttribPointerv) \
    X(PFNGLISPROGRAMPROC, glIsProgram) \
    X(PFNGLISSHADERPROC, glIsShader) \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram) \
    X(PFNGLSHADERSOURCEPROC, glShaderSource) \
    X(PFNGLUSEPROGRAMPROC, glUseProgram) \
    X(PFNGLUNIFORM1FPROC, glUniform1f) \
    X(PFNGLUNIFORM2FPROC, glUniform2f) \
    X(PFNGLUNIFORM3FPROC, glUniform3f) \
    X(PFNGLUNIFORM4FPROC, glUniform4f) \
    X(PFNGLUNIFORM1IPROC, glUniform1i) \
    X(PFNGLUNIFORM2IPROC, glUniform2i) \
    X(PFNGLUNIFORM3IPROC, glUniform3i) \
    X(PFNGLUNIFORM4IPROC, glUniform4i) \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv) \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv) \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv) \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv) \
    X(PFNGLUNIFORM1IVPROC, glUniform1iv) \
    X(PFNGLUNIFORM2IVPROC, glUniform2iv) \
    X(PFNGLUNIFORM3IVPROC, glUniform3iv) \
    X(PFNGLUNIFORM4IVPROC, glUniform4iv) \
    X(PFNGLUNIFORMMATRIX2FVPROC, glUniformMatrix2fv) \
    X(PFNGLUNIFORMMATRIX3FVPROC, glUniformMatrix3fv) \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv) \
    X(PFNGLVALIDATEPROGRAMPROC, glValidateProgram) \
    X(PFNGLVERTEXATTRIB1DPROC, glVertexAttrib1d) \
    X(PFNGLVERTEXATTRIB1DVPROC, glVertexAttrib1dv) \
    X(PFNGLVERTEXATTRIB1FPROC, glVertexAttrib1f) \
    X(PFNGLVERTEXATTRIB1FVPROC, glVertexAttrib1fv) \
    X(PFNGLVERTEXATTRIB1SPROC, glVertexAttrib1s) \
    X(PFNGLVERTEXATTRIB1SVPROC, glVertexAttrib1sv) \
    X(PFNGLVERTEXATTRIB2DPROC, glVertexAttrib2d) \
    X(PFNGLVERTEXATTRIB2DVPROC, glVertexAttrib2dv) \
    X(PFNGLVERTEXATTRIB2FPROC, glVertexAttrib2f) \
    X(PFNGLVERTEXATTRIB2FVPROC, glVertexAttrib2fv) \
    X(PFNGLVERTEXATTRIB2SPROC, glVertexAttrib2s) \
    X(PFNGLVERTEXATTRIB2SVPROC, glVertexAttrib2sv) \
    X(PFNGLVERTEXATTRIB3DPROC, glVertexAttrib3d) \
    X(PFNGLVERTEXATTRIB3DVPROC, glVertexAttrib3dv) \
    X(PFNGLVERTEXATTRIB3FPROC, glVertexAttrib3f) \
    X(PFNGLVERTEXATTRIB3FVPROC, glVertexAttrib3fv) \
    X(PFNGLVERTEXATTRIB3SPROC, glVertexAttrib3s) \
    X(PFNGLVERTEXATTRIB3SVPROC, glVertexAttrib3sv) \
    X(PFNGLVERTEXATTRIB4NBVPROC, glVertexAttrib4Nbv) \
    X(PFNGLVERTEXATTRIB4NIVPROC, glVertexAttrib4Niv) \
    X(PFNGLVERTEXATTRIB4NSVPROC, glVertexAttrib4Nsv) \
    X(PFNGLVERTEXATTRIB4NUBPROC, glVertexAttrib4Nub) \
    X(PFNGLVERTEXATTRIB4NUBVPROC, glVertexAttrib4Nubv) \
    X(PFNGLVERTEXATTRIB4NUIVPROC, glVertexAttrib4Nuiv) \
    X(PFNGLVERTEXATTRIB4NUSVPROC, glVertexAttrib4Nusv) \
    X(PFNGLVERTEXATTRIB4BVPROC, glVertexAttrib4bv) \
    X(PFNGLVERTEXATTRIB4DPROC, glVertexAttrib4d) \
    X(PFNGLVERTEXATTRIB4DVPROC, glVertexAttrib4dv) \
    X(PFNGLVERTEXATTRIB4FPROC, glVertexAttrib4f) \
    X(PFNGLVERTEXATTRIB4FVPROC, glVertexAttrib4fv) \
    X(PFNGLVERTEXATTRIB4IVPROC, glVertexAttrib4iv) \
    X(PFNGLVERTEXATTRIB4SPROC, glVertexAttrib4s) \
    X(PFNGLVERTEXATTRIB4SVPROC, glVertexAttrib4sv) \
    X(PFNGLVERTEXATTRIB4UBVPROC, glVertexAttrib4ubv) \
    X(PFNGLVERTEXATTRIB4UIVPROC, glVertexAttrib4uiv) \
    X(PFNGLVERTEXATTRIB4USVPROC, glVertexAttrib4usv) \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

#define ZARNIK_GL_VERSION_2_1(X) \
    X(PFNGLUNIFORMMATRIX2X3FVPROC, glUniformMatrix2x3fv) \
    X(PFNGLUNIFORMMATRIX3X2FVPROC, glUniformMatrix3x2fv) \
    X(PFNGLUNIFORMMATRIX2X4FVPROC, glUniformMatrix2x4fv) \
    X(PFNGLUNIFORMMATRIX4X2FVPROC, glUniformMatrix4x2fv) \
    X(PFNGLUNIFORMMATRIX3X4FVPROC, glUniformMatrix3x4fv) \
    X(PFNGLUNIFORMMATRIX4X3FVPROC, glUniformMatrix4x3fv)

// The framebuffer and vertex array calls that OpenGL 3.0 also has are in
// ZARNIK_GL_ARB_framebuffer_object and ZARNIK_GL_ARB_vertex_array_object; a second row here would
// declare the same field twice. glGetStringi reads extension names one at a time, which a core
// profile needs because glGetString no longer accepts GL_EXTENSIONS there. The glVertexAttribI
// calls hand integers to the shader unconverted.
#define ZARNIK_GL_VERSION_3_0(X) \
    X(PFNGLBEGINCONDITIONALRENDERPROC, glBeginConditionalRender) \
    X(PFNGLBEGINTRANSFORMFEEDBACKPROC, glBeginTransformFeedback) \
    X(PFNGLBINDFRAGDATALOCATIONPROC, glBindFragDataLocation) \
    X(PFNGLCLAMPCOLORPROC, glClampColor) \
    X(PFNGLCLEARBUFFERFIPROC, glClearBufferfi) \
    X(PFNGLCLEARBUFFERFVPROC, glClearBufferfv) \
    X(PFNGLCLEARBUFFERIVPROC, glClearBufferiv) \
    X(PFNGLCLEARBUFFERUIVPROC, glClearBufferuiv) \
    X(PFNGLCOLORMASKIPROC, glColorMaski) \
    X(PFNGLDISABLEIPROC, glDisablei) \
    X(PFNGLENABLEIPROC, glEnablei) \
    X(PFNGLENDCONDITIONALRENDERPROC, glEndConditionalRender) \
    X(PFNGLENDTRANSFORMFEEDBACKPROC, glEndTransformFeedback) \
    X(PFNGLBINDBUFFERRANGEPROC, glBindBufferRange) \
    X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase) \
    X(PFNGLGETBOOLEANI_VPROC, glGetBooleani_v) \
    X(PFNGLGETINTEGERI_VPROC, glGetIntegeri_v) \
    X(PFNGLGETFRAGDATALOCATIONPROC, glGetFragDataLocation) \
    X(PFNGLGETSTRINGIPROC, glGetStringi) \
    X(PFNGLGETTEXPARAMETERIIVPROC, glGetTexParameterIiv) \
    X(PFNGLGETTEXPARAMETERIUIVPROC, glGetTexParameterIuiv) \
    X(PFNGLGETTRANSFORMFEEDBACKVARYINGPROC, glGetTransformFeedbackVarying) \
    X(PFNGLGETUNIFORMUIVPROC, glGetUniformuiv) \
    X(PFNGLGETVERTEXATTRIBIIVPROC, glGetVertexAttribIiv) \
    X(PFNGLGETVERTEXATTRIBIUIVPROC, glGetVertexAttribIuiv) \
    X(PFNGLISENABLEDIPROC, glIsEnabledi) \
    X(PFNGLTEXPARAMETERIIVPROC, glTexParameterIiv) \
    X(PFNGLTEXPARAMETERIUIVPROC, glTexParameterIuiv) \
    X(PFNGLTRANSFORMFEEDBACKVARYINGSPROC, glTransformFeedbackVaryings) \
    X(PFNGLUNIFORM1UIPROC, glUniform1ui) \
    X(PFNGLUNIFORM1UIVPROC, glUniform1uiv) \
    X(PFNGLUNIFORM2UIPROC, glUniform2ui) \
    X(PFNGLUNIFORM2UIVPROC, glUniform2uiv) \
    X(PFNGLUNIFORM3UIPROC, glUniform3ui) \
    X(PFNGLUNIFORM3UIVPROC, glUniform3uiv) \
    X(PFNGLUNIFORM4UIPROC, glUniform4ui) \
    X(PFNGLUNIFORM4UIVPROC, glUniform4uiv) \
    X(PFNGLVERTEXATTRIBI1IPROC, glVertexAttribI1i) \
    X(PFNGLVERTEXATTRIBI1IVPROC, glVertexAttribI1iv) \
    X(PFNGLVERTEXATTRIBI1UIPROC, glVertexAttribI1ui) \
    X(PFNGLVERTEXATTRIBI1UIVPROC, glVertexAttribI1uiv) \
    X(PFNGLVERTEXATTRIBI2IPROC, glVertexAttribI2i) \
    X(PFNGLVERTEXATTRIBI2IVPROC, glVertexAttribI2iv) \
    X(PFNGLVERTEXATTRIBI2UIPROC, glVertexAttribI2ui) \
    X(PFNGLVERTEXATTRIBI2UIVPROC, glVertexAttribI2uiv) \
    X(PFNGLVERTEXATTRIBI3IPROC, glVertexAttribI3i) \
    X(PFNGLVERTEXATTRIBI3IVPROC, glVertexAttribI3iv) \
    X(PFNGLVERTEXATTRIBI3UIPROC, glVertexAttribI3ui) \
    X(PFNGLVERTEXATTRIBI3UIVPROC, glVertexAttribI3uiv) \
    X(PFNGLVERTEXATTRIBI4BVPROC, glVertexAttribI4bv) \
    X(PFNGLVERTEXATTRIBI4IPROC, glVertexAttribI4i) \
    X(PFNGLVERTEXATTRIBI4IVPROC, glVertexAttribI4iv) \
    X(PFNGLVERTEXATTRIBI4SVPROC, glVertexAttribI4sv) \
    X(PFNGLVERTEXATTRIBI4UBVPROC, glVertexAttribI4ubv) \
    X(PFNGLVERTEXATTRIBI4UIPROC, glVertexAttribI4ui) \
    X(PFNGLVERTEXATTRIBI4UIVPROC, glVertexAttribI4uiv) \
    X(PFNGLVERTEXATTRIBI4USVPROC, glVertexAttribI4usv) \
    X(PFNGLVERTEXATTRIBIPOINTERPROC, glVertexAttribIPointer)

// glCopyBufferSubData, also core from 3.1, stays in ZARNIK_GL_ARB_copy_buffer so that it is a
// single field. glPrimitiveRestartIndex just sets the value; restarting has to be enabled
// separately.
#define ZARNIK_GL_VERSION_3_1(X) \
    X(PFNGLDRAWARRAYSINSTANCEDPROC, glDrawArraysInstanced) \
    X(PFNGLDRAWELEMENTSINSTANCEDPROC, glDrawElementsInstanced) \
    X(PFNGLPRIMITIVERESTARTINDEXPROC, glPrimitiveRestartIndex) \
    X(PFNGLTEXBUFFERPROC, glTexBuffer)

// The two getters return 64-bit values, needed for a buffer larger than the 2147483647 bytes that
// glGetBufferParameteriv can report.
#define ZARNIK_GL_VERSION_3_2(X) \
    X(PFNGLFRAMEBUFFERTEXTUREPROC, glFramebufferTexture) \
    X(PFNGLGETBUFFERPARAMETERI64VPROC, glGetBufferParameteri64v) \
    X(PFNGLGETINTEGER64I_VPROC, glGetInteger64i_v)

// A divisor of 0 advances the attribute per vertex, 1 per instance, 3 once every 3 instances. It
// takes effect with the instanced draws of the 3.1 group.
#define ZARNIK_GL_VERSION_3_3(X) X(PFNGLVERTEXATTRIBDIVISORPROC, glVertexAttribDivisor)

// The forms ending in i set blending for one draw buffer, by index. glMinSampleShading takes a
// fraction: 0.5 with 8 samples asks for at least 4 separately shaded samples per pixel.
#define ZARNIK_GL_VERSION_4_0(X) \
    X(PFNGLBLENDEQUATIONSEPARATEIPROC, glBlendEquationSeparatei) \
    X(PFNGLBLENDEQUATIONIPROC, glBlendEquationi) \
    X(PFNGLBLENDFUNCSEPARATEIPROC, glBlendFuncSeparatei) \
    X(PFNGLBLENDFUNCIPROC, glBlendFunci) \
    X(PFNGLMINSAMPLESHADINGPROC, glMinSampleShading)

// The three debug output groups use distinct function names, so they can stand in the table side
// by side. The callback here receives a category where the ARB and KHR ones receive a source and a
// type, so one callback function cannot serve them all.
#define ZARNIK_GL_AMD_debug_output(X) \
    X(PFNGLDEBUGMESSAGECALLBACKAMDPROC, glDebugMessageCallbackAMD) \
    X(PFNGLDEBUGMESSAGEENABLEAMDPROC, glDebugMessageEnableAMD) \
    X(PFNGLDEBUGMESSAGEINSERTAMDPROC, glDebugMessageInsertAMD) \
    X(PFNGLGETDEBUGMESSAGELOGAMDPROC, glGetDebugMessageLogAMD)

// The name has no ARB suffix because core 3.1 uses the same one, so a single lookup serves both.
#define ZARNIK_GL_ARB_copy_buffer(X) X(PFNGLCOPYBUFFERSUBDATAPROC, glCopyBufferSubData)

// Separate fields from the unsuffixed names in ZARNIK_GL_KHR_debug. A driver may offer one group
// without the other, so choose by flag or pointer before calling.
#define ZARNIK_GL_ARB_debug_output(X) \
    X(PFNGLDEBUGMESSAGECALLBACKARBPROC, glDebugMessageCallbackARB) \
    X(PFNGLDEBUGMESSAGECONTROLARBPROC, glDebugMessageControlARB) \
    X(PFNGLDEBUGMESSAGEINSERTARBPROC, glDebugMessageInsertARB) \
    X(PFNGLGETDEBUGMESSAGELOGARBPROC, glGetDebugMessageLogARB)

// glClearDepthf and glDepthRangef take floats, where the OpenGL 1.1 glClearDepth and glDepthRange
// take doubles.
#define ZARNIK_GL_ARB_ES2_compatibility(X) \
    X(PFNGLCLEARDEPTHFPROC, glClearDepthf) \
    X(PFNGLDEPTHRANGEFPROC, glDepthRangef) \
    X(PFNGLGETSHADERPRECISIONFORMATPROC, glGetShaderPrecisionFormat) \
    X(PFNGLRELEASESHADERCOMPILERPROC, glReleaseShaderCompiler) \
    X(PFNGLSHADERBINARYPROC, glShaderBinary)

// EyeColorTarget makes, binds, fills and deletes its framebuffer through this group. Of the 20
// entries, 17 are also in ZARNIK_GL_EXT_framebuffer_object_FALLBACK; glBlitFramebuffer,
// glFramebufferTextureLayer and glRenderbufferStorageMultisample are not. The row for
// GL_EXT_framebuffer_object sets the same flag as the ARB row, so a true flag alone does not prove
// that these three were found: test their pointers.
#define ZARNIK_GL_ARB_framebuffer_object(X) \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
    X(PFNGLBLITFRAMEBUFFERPROC, glBlitFramebuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE1DPROC, glFramebufferTexture1D) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
    X(PFNGLFRAMEBUFFERTEXTURE3DPROC, glFramebufferTexture3D) \
    X(PFNGLFRAMEBUFFERTEXTURELAYERPROC, glFramebufferTextureLayer) \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap) \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv) \
    X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv) \
    X(PFNGLISFRAMEBUFFERPROC, glIsFramebuffer) \
    X(PFNGLISRENDERBUFFERPROC, glIsRenderbuffer) \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage) \
    X(PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC, glRenderbufferStorageMultisample)

// glSampleMaski takes the index of a 32-bit mask word, so sample 40 is bit 8 of word 1.
#define ZARNIK_GL_ARB_texture_multisample(X) \
    X(PFNGLGETMULTISAMPLEFVPROC, glGetMultisamplefv) \
    X(PFNGLSAMPLEMASKIPROC, glSampleMaski) \
    X(PFNGLTEXIMAGE2DMULTISAMPLEPROC, glTexImage2DMultisample) \
    X(PFNGLTEXIMAGE3DMULTISAMPLEPROC, glTexImage3DMultisample)

// These allocate all mipmap levels at once and fix size and format for good; pixels then go in
// through the glTexSubImage calls. A 1024 x 1024 texture has at most 11 levels, from 1024 down to
// 1. The EXT forms name the texture directly and also depend on GL_EXT_direct_state_access, so
// they may be missing where the first three exist.
#define ZARNIK_GL_ARB_texture_storage(X) \
    X(PFNGLTEXSTORAGE1DPROC, glTexStorage1D) \
    X(PFNGLTEXSTORAGE2DPROC, glTexStorage2D) \
    X(PFNGLTEXSTORAGE3DPROC, glTexStorage3D) \
    X(PFNGLTEXTURESTORAGE1DEXTPROC, glTextureStorage1DEXT) \
    X(PFNGLTEXTURESTORAGE2DEXTPROC, glTextureStorage2DEXT) \
    X(PFNGLTEXTURESTORAGE3DEXTPROC, glTextureStorage3DEXT)

// Multisample counterparts of the group before, with a sample count in place of the level count.
// The EXT forms again depend on direct state access, so their pointers need a test of their own.
#define ZARNIK_GL_ARB_texture_storage_multisample(X) \
    X(PFNGLTEXSTORAGE2DMULTISAMPLEPROC, glTexStorage2DMultisample) \
    X(PFNGLTEXSTORAGE3DMULTISAMPLEPROC, glTexStorage3DMultisample) \
    X(PFNGLTEXTURESTORAGE2DMULTISAMPLEEXTPROC, glTextureStorage2DMultisampleEXT) \
    X(PFNGLTEXTURESTORAGE3DMULTISAMPLEEXTPROC, glTextureStorage3DMultisampleEXT)

#define ZARNIK_GL_ARB_timer_query(X) \
    X(PFNGLGETQUERYOBJECTI64VPROC, glGetQueryObjecti64v) \
    X(PFNGLGETQUERYOBJECTUI64VPROC, glGetQueryObjectui64v) \
    X(PFNGLQUERYCOUNTERPROC, glQueryCounter)

// Vertex array objects are not shared between contexts, so a name made in one must not be used in
// another.
#define ZARNIK_GL_ARB_vertex_array_object(X) \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray) \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays) \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays) \
    X(PFNGLISVERTEXARRAYPROC, glIsVertexArray)

// Each row has a counterpart in the 3.0 group, such as glEnableIndexedEXT and glEnablei. They are
// separate fields, so finding one says nothing about the other.
#define ZARNIK_GL_EXT_draw_buffers2(X) \
    X(PFNGLCOLORMASKINDEXEDEXTPROC, glColorMaskIndexedEXT) \
    X(PFNGLDISABLEINDEXEDEXTPROC, glDisableIndexedEXT) \
    X(PFNGLENABLEINDEXEDEXTPROC, glEnableIndexedEXT) \
    X(PFNGLGETBOOLEANINDEXEDVEXTPROC, glGetBooleanIndexedvEXT) \
    X(PFNGLGETINTEGERINDEXEDVEXTPROC, glGetIntegerIndexedvEXT) \
    X(PFNGLISENABLEDINDEXEDEXTPROC, glIsEnabledIndexedEXT)

// Each glPushDebugGroup needs its glPopDebugGroup, because the stack has a limited depth. The
// callback may run on a driver thread unless synchronous output is enabled, so it must not touch
// unprotected state.
#define ZARNIK_GL_KHR_debug(X) \
    X(PFNGLDEBUGMESSAGECALLBACKPROC, glDebugMessageCallback) \
    X(PFNGLDEBUGMESSAGECONTROLPROC, glDebugMessageControl) \
    X(PFNGLDEBUGMESSAGEINSERTPROC, glDebugMessageInsert) \
    X(PFNGLGETDEBUGMESSAGELOGPROC, glGetDebugMessageLog) \
    X(PFNGLGETOBJECTLABELPROC, glGetObjectLabel) \
    X(PFNGLGETOBJECTPTRLABELPROC, glGetObjectPtrLabel) \
    X(PFNGLOBJECTLABELPROC, glObjectLabel) \
    X(PFNGLOBJECTPTRLABELPROC, glObjectPtrLabel) \
    X(PFNGLPOPDEBUGGROUPPROC, glPopDebugGroup) \
    X(PFNGLPUSHDEBUGGROUPPROC, glPushDebugGroup)

// Only a hint for the next buffer swap: the picture must also come out right when it is ignored.
#define ZARNIK_GL_WIN_swap_hint(X) X(PFNGLADDSWAPHINTRECTWINPROC, glAddSwapHintRectWIN)

// From here on the types come from wglext.h. A region made by wglCreateBufferRegionARB has to be
// given back through wglDeleteBufferRegionARB.
#define ZARNIK_WGL_ARB_buffer_region(X) \
    X(PFNWGLCREATEBUFFERREGIONARBPROC, wglCreateBufferRegionARB) \
    X(PFNWGLDELETEBUFFERREGIONARBPROC, wglDeleteBufferRegionARB) \
    X(PFNWGLSAVEBUFFERREGIONARBPROC, wglSaveBufferRegionARB) \
    X(PFNWGLRESTOREBUFFERREGIONARBPROC, wglRestoreBufferRegionARB)

// The list of WGL extensions is itself read through this function or its EXT form, so whether it
// exists has to be learned from its pointer and not from that list.
#define ZARNIK_WGL_ARB_extensions_string(X) X(PFNWGLGETEXTENSIONSSTRINGARBPROC, wglGetExtensionsStringARB)

// These can be looked up only while a context is current, yet a window's pixel format can be set
// just once. A program that wants wglChoosePixelFormatARB for its main window therefore first
// needs a context on a temporary one.
#define ZARNIK_WGL_ARB_pixel_format(X) \
    X(PFNWGLGETPIXELFORMATATTRIBIVARBPROC, wglGetPixelFormatAttribivARB) \
    X(PFNWGLGETPIXELFORMATATTRIBFVARBPROC, wglGetPixelFormatAttribfvARB) \
    X(PFNWGLCHOOSEPIXELFORMATARBPROC, wglChoosePixelFormatARB)

// Drawing and reading can use different device contexts; wglGetCurrentDC reports the one drawn to,
// wglGetCurrentReadDCARB the one read from.
#define ZARNIK_WGL_ARB_make_current_read(X) \
    X(PFNWGLMAKECONTEXTCURRENTARBPROC, wglMakeContextCurrentARB) \
    X(PFNWGLGETCURRENTREADDCARBPROC, wglGetCurrentReadDCARB)

// A device context from wglGetPbufferDCARB goes back through wglReleasePbufferDCARB before the
// pbuffer is destroyed. A display mode change can lose the contents, which wglQueryPbufferARB
// reports.
#define ZARNIK_WGL_ARB_pbuffer(X) \
    X(PFNWGLCREATEPBUFFERARBPROC, wglCreatePbufferARB) \
    X(PFNWGLGETPBUFFERDCARBPROC, wglGetPbufferDCARB) \
    X(PFNWGLRELEASEPBUFFERDCARBPROC, wglReleasePbufferDCARB) \
    X(PFNWGLDESTROYPBUFFERARBPROC, wglDestroyPbufferARB) \
    X(PFNWGLQUERYPBUFFERARBPROC, wglQueryPbufferARB)

// Works on the pbuffers of the group before. Between wglBindTexImageARB and wglReleaseTexImageARB
// the colour buffer serves as a texture and must not be drawn to.
#define ZARNIK_WGL_ARB_render_texture(X) \
    X(PFNWGLBINDTEXIMAGEARBPROC, wglBindTexImageARB) \
    X(PFNWGLRELEASETEXIMAGEARBPROC, wglReleaseTexImageARB) \
    X(PFNWGLSETPBUFFERATTRIBARBPROC, wglSetPbufferAttribARB)

// A device handle comes from wglEnumerateVideoDevicesNV and is then bound to a numbered slot of
// the current context.
#define ZARNIK_WGL_NV_present_video(X) \
    X(PFNWGLENUMERATEVIDEODEVICESNVPROC, wglEnumerateVideoDevicesNV) \
    X(PFNWGLBINDVIDEODEVICENVPROC, wglBindVideoDeviceNV) \
    X(PFNWGLQUERYCURRENTCONTEXTNVPROC, wglQueryCurrentContextNV)

// One function serves three flags: WGL_ARB_create_context_profile and
// WGL_ARB_create_context_robustness only add attributes that it accepts, so they have no groups.
#define ZARNIK_WGL_ARB_create_context(X) X(PFNWGLCREATECONTEXTATTRIBSARBPROC, wglCreateContextAttribsARB)

// A field apart from the ARB one because the signatures differ: the ARB form takes a device
// context, this one nothing.
#define ZARNIK_WGL_EXT_extensions_string(X) X(PFNWGLGETEXTENSIONSSTRINGEXTPROC, wglGetExtensionsStringEXT)

// Interval 0 swaps without waiting; 1 waits for a refresh, so at 60 Hz swaps come about 16.7 ms
// apart. The setting applies to the window of the current context, so make that current first.
#define ZARNIK_WGL_EXT_swap_control(X) \
    X(PFNWGLGETSWAPINTERVALEXTPROC, wglGetSwapIntervalEXT) \
    X(PFNWGLSWAPINTERVALEXTPROC, wglSwapIntervalEXT)

// wglGetMscRateOML gives the refresh rate as a fraction, for example 60000 over 1001 for 59.94 Hz.
// The two wait calls block the calling thread until their count is reached.
#define ZARNIK_WGL_OML_sync_control(X) \
    X(PFNWGLGETSYNCVALUESOMLPROC, wglGetSyncValuesOML) \
    X(PFNWGLGETMSCRATEOMLPROC, wglGetMscRateOML) \
    X(PFNWGLSWAPBUFFERSMSCOMLPROC, wglSwapBuffersMscOML) \
    X(PFNWGLSWAPLAYERBUFFERSMSCOMLPROC, wglSwapLayerBuffersMscOML) \
    X(PFNWGLWAITFORMSCOMLPROC, wglWaitForMscOML) \
    X(PFNWGLWAITFORSBCOMLPROC, wglWaitForSbcOML)

// Two pairs to keep balanced: get and release of the device, bind and release of the image. The
// images come from pbuffers, so this group is of use only together with ZARNIK_WGL_ARB_pbuffer.
#define ZARNIK_WGL_NV_video_output(X) \
    X(PFNWGLGETVIDEODEVICENVPROC, wglGetVideoDeviceNV) \
    X(PFNWGLRELEASEVIDEODEVICENVPROC, wglReleaseVideoDeviceNV) \
    X(PFNWGLBINDVIDEOIMAGENVPROC, wglBindVideoImageNV) \
    X(PFNWGLRELEASEVIDEOIMAGENVPROC, wglReleaseVideoImageNV) \
    X(PFNWGLSENDPBUFFERTOVIDEONVPROC, wglSendPbufferToVideoNV) \
    X(PFNWGLGETVIDEOINFONVPROC, wglGetVideoInfoNV)

// Number 0 means none: joining group 0 leaves the present group. wglQueryMaxSwapGroupsNV gives the
// highest usable numbers, so ask it before joining.
#define ZARNIK_WGL_NV_swap_group(X) \
    X(PFNWGLJOINSWAPGROUPNVPROC, wglJoinSwapGroupNV) \
    X(PFNWGLBINDSWAPBARRIERNVPROC, wglBindSwapBarrierNV) \
    X(PFNWGLQUERYSWAPGROUPNVPROC, wglQuerySwapGroupNV) \
    X(PFNWGLQUERYMAXSWAPGROUPSNVPROC, wglQueryMaxSwapGroupsNV) \
    X(PFNWGLQUERYFRAMECOUNTNVPROC, wglQueryFrameCountNV) \
    X(PFNWGLRESETFRAMECOUNTNVPROC, wglResetFrameCountNV)

// A capture device has to be locked before it is bound, and released at the end so that others can
// use it.
#define ZARNIK_WGL_NV_video_capture(X) \
    X(PFNWGLBINDVIDEOCAPTUREDEVICENVPROC, wglBindVideoCaptureDeviceNV) \
    X(PFNWGLENUMERATEVIDEOCAPTUREDEVICESNVPROC, wglEnumerateVideoCaptureDevicesNV) \
    X(PFNWGLLOCKVIDEOCAPTUREDEVICENVPROC, wglLockVideoCaptureDeviceNV) \
    X(PFNWGLQUERYVIDEOCAPTUREDEVICENVPROC, wglQueryVideoCaptureDeviceNV) \
    X(PFNWGLRELEASEVIDEOCAPTUREDEVICENVPROC, wglReleaseVideoCaptureDeviceNV)

// Source and destination each come with a context handle of their own, so the copy can cross
// contexts that share no objects.
#define ZARNIK_WGL_NV_copy_image(X) X(PFNWGLCOPYIMAGESUBDATANVPROC, wglCopyImageSubDataNV)

// The rows are in alphabetical order, not call order. In use, the device is opened, each object
// registered, locked before GL touches it and unlocked before Direct3D does, then unregistered,
// and the device closed. WGL_NV_DX_interop2 has a flag but no group, because it adds no functions.
#define ZARNIK_WGL_NV_DX_interop(X) \
    X(PFNWGLDXCLOSEDEVICENVPROC, wglDXCloseDeviceNV) \
    X(PFNWGLDXLOCKOBJECTSNVPROC, wglDXLockObjectsNV) \
    X(PFNWGLDXOBJECTACCESSNVPROC, wglDXObjectAccessNV) \
    X(PFNWGLDXOPENDEVICENVPROC, wglDXOpenDeviceNV) \
    X(PFNWGLDXREGISTEROBJECTNVPROC, wglDXRegisterObjectNV) \
    X(PFNWGLDXSETRESOURCESHAREHANDLENVPROC, wglDXSetResourceShareHandleNV) \
    X(PFNWGLDXUNLOCKOBJECTSNVPROC, wglDXUnlockObjectsNV) \
    X(PFNWGLDXUNREGISTEROBJECTNVPROC, wglDXUnregisterObjectNV)

// Joins the groups in table order. Nothing stands between the expansions, so X has to bring its
// own separator: a body of "type name;" gives field declarations, "+1" gives a count. A new group
// reaches the table only when it is also named here. ZARNIK_GL_EXT_framebuffer_object_FALLBACK
// stays out because its 17 names are already in the ARB group and would be declared twice.
#define ZARNIK_GL_ENTRIES(X) \
    ZARNIK_GL_VERSION_1_2(X) \
    ZARNIK_GL_VERSION_1_3(X) \
    ZARNIK_GL_VERSION_1_4(X) \
    ZARNIK_GL_VERSION_1_5(X) \
    ZARNIK_GL_VERSION_2_0(X) \
    ZARNIK_GL_VERSION_2_1(X) \
    ZARNIK_GL_VERSION_3_0(X) \
    ZARNIK_GL_VERSION_3_1(X) \
    ZARNIK_GL_VERSION_3_2(X) \
    ZARNIK_GL_VERSION_3_3(X) \
    ZARNIK_GL_VERSION_4_0(X) \
    ZARNIK_GL_AMD_debug_output(X) ZARNIK_GL_ARB_copy_buffer(X) ZARNIK_GL_ARB_debug_output(X) \
        ZARNIK_GL_ARB_ES2_compatibility(X) ZARNIK_GL_ARB_framebuffer_object(X) ZARNIK_GL_ARB_texture_multisample(X) \
            ZARNIK_GL_ARB_texture_storage(X) ZARNIK_GL_ARB_texture_storage_multisample(X) ZARNIK_GL_ARB_timer_query(X) \
                ZARNIK_GL_ARB_vertex_array_object(X) ZARNIK_GL_EXT_draw_buffers2(X) ZARNIK_GL_KHR_debug(X) \
                    ZARNIK_GL_WIN_swap_hint(X)

// 16 groups with 57 entries, so an X of "+1" adds up to 57 here. Work on the whole table has to
// expand this list as well as ZARNIK_GL_ENTRIES. The groups are not in alphabetical order; a new
// one goes where its fields should lie.
#define ZARNIK_WGL_ENTRIES(X) \
    ZARNIK_WGL_ARB_buffer_region(X) ZARNIK_WGL_ARB_extensions_string(X) ZARNIK_WGL_ARB_pixel_format(X) \
        ZARNIK_WGL_ARB_make_current_read(X) ZARNIK_WGL_ARB_pbuffer(X) ZARNIK_WGL_ARB_render_texture(X) \
            ZARNIK_WGL_NV_present_video(X) ZARNIK_WGL_ARB_create_context(X) ZARNIK_WGL_EXT_extensions_string(X) \
                ZARNIK_WGL_EXT_swap_control(X) ZARNIK_WGL_OML_sync_control(X) ZARNIK_WGL_NV_video_output(X) \
                    ZARNIK_WGL_NV_swap_group(X) ZARNIK_WGL_NV_video_capture(X) ZARNIK_WGL_NV_copy_image(X) \
                        ZARNIK_WGL_NV_DX_interop(X)

// Entries of GL_ARB_framebuffer_object that a driver without the core names
// may still offer under GL_EXT_framebuffer_object, as <name>EXT.
#define ZARNIK_GL_EXT_framebuffer_object_FALLBACK(X) \
    X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer) \
    X(PFNGLBINDRENDERBUFFERPROC, glBindRenderbuffer) \
    X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus) \
    X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers) \
    X(PFNGLDELETERENDERBUFFERSPROC, glDeleteRenderbuffers) \
    X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, glFramebufferRenderbuffer) \
    X(PFNGLFRAMEBUFFERTEXTURE1DPROC, glFramebufferTexture1D) \
    X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D) \
    X(PFNGLFRAMEBUFFERTEXTURE3DPROC, glFramebufferTexture3D) \
    X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers) \
    X(PFNGLGENRENDERBUFFERSPROC, glGenRenderbuffers) \
    X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap) \
    X(PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVPROC, glGetFramebufferAttachmentParameteriv) \
    X(PFNGLGETRENDERBUFFERPARAMETERIVPROC, glGetRenderbufferParameteriv) \
    X(PFNGLISFRAMEBUFFERPROC, glIsFramebuffer) \
    X(PFNGLISRENDERBUFFERPROC, glIsRenderbuffer) \
    X(PFNGLRENDERBUFFERSTORAGEPROC, glRenderbufferStorage)

// Of the 20 flags, 13 have a group above; the other seven, such as GL_EXT_texture_sRGB, add
// formats or behaviour without functions. EyeDepthBuffer reads has_GL_ARB_depth_buffer_float to
// choose between 32-bit float and 24-bit depth. glext.h defines these names as macros with the
// value 1, so X must paste its argument directly onto has_. If X first hands it on to another
// macro, the name is expanded and has_1 comes out.
#define ZARNIK_GL_EXTENSION_FLAGS(X) \
    X(GL_AMD_debug_output) \
    X(GL_ARB_copy_buffer) \
    X(GL_ARB_debug_output) \
    X(GL_ARB_depth_buffer_float) \
    X(GL_ARB_ES2_compatibility) \
    X(GL_ARB_framebuffer_object) \
    X(GL_ARB_framebuffer_sRGB) \
    X(GL_ARB_texture_multisample) \
    X(GL_ARB_texture_non_power_of_two) \
    X(GL_ARB_texture_rectangle) \
    X(GL_ARB_texture_storage) \
    X(GL_ARB_texture_storage_multisample) \
    X(GL_ARB_timer_query) \
    X(GL_ARB_vertex_array_object) \
    X(GL_EXT_draw_buffers2) \
    X(GL_EXT_texture_compression_s3tc) \
    X(GL_EXT_texture_filter_anisotropic) \
    X(GL_EXT_texture_sRGB) \
    X(GL_KHR_debug) \
    X(GL_WIN_swap_hint)

// 16 of the 23 flags have a group of the same name. The other seven, such as
// WGL_ARB_pixel_format_float, widen what existing WGL functions accept, so test them before
// passing the attributes they add. wglext.h defines these names as 1 too, and the rule about
// pasting holds here as well.
#define ZARNIK_WGL_EXTENSION_FLAGS(X) \
    X(WGL_ARB_buffer_region) \
    X(WGL_ARB_create_context) \
    X(WGL_ARB_create_context_profile) \
    X(WGL_ARB_create_context_robustness) \
    X(WGL_ARB_extensions_string) \
    X(WGL_ARB_framebuffer_sRGB) \
    X(WGL_ARB_make_current_read) \
    X(WGL_ARB_pbuffer) \
    X(WGL_ARB_pixel_format) \
    X(WGL_ARB_pixel_format_float) \
    X(WGL_ARB_render_texture) \
    X(WGL_ATI_render_texture_rectangle) \
    X(WGL_EXT_extensions_string) \
    X(WGL_EXT_swap_control) \
    X(WGL_NV_copy_image) \
    X(WGL_NV_DX_interop) \
    X(WGL_NV_DX_interop2) \
    X(WGL_NV_present_video) \
    X(WGL_NV_render_texture_rectangle) \
    X(WGL_NV_swap_group) \
    X(WGL_NV_video_capture) \
    X(WGL_NV_video_output) \
    X(WGL_OML_sync_control)

// 23 rows for 20 flags: GL_EXT_framebuffer_object shares the ARB flag, and three texture_rectangle
// names share one. Any of them is enough, so a scan may set a flag but must not write false for a
// row it did not find. Names are compared whole: GL_ARB_texture_storage also begins
// GL_ARB_texture_storage_multisample, and a substring search would take one for the other. Names
// must stay below 64 characters to match; the longest here has 34.
#define ZARNIK_GL_EXTENSION_ROWS(X) \
    X("GL_AMD_debug_output", GL_AMD_debug_output) \
    X("GL_ARB_copy_buffer", GL_ARB_copy_buffer) \
    X("GL_ARB_debug_output", GL_ARB_debug_output) \
    X("GL_ARB_depth_buffer_float", GL_ARB_depth_buffer_float) \
    X("GL_ARB_ES2_compatibility", GL_ARB_ES2_compatibility) \
    X("GL_ARB_framebuffer_object", GL_ARB_framebuffer_object) \
    X("GL_EXT_framebuffer_object", GL_ARB_framebuffer_object) \
    X("GL_ARB_framebuffer_sRGB", GL_ARB_framebuffer_sRGB) \
    X("GL_ARB_texture_multisample", GL_ARB_texture_multisample) \
    X("GL_ARB_texture_non_power_of_two", GL_ARB_texture_non_power_of_two) \
    X("GL_ARB_texture_rectangle", GL_ARB_texture_rectangle) \
    X("GL_EXT_texture_rectangle", GL_ARB_texture_rectangle) \
    X("GL_NV_texture_rectangle", GL_ARB_texture_rectangle) \
    X("GL_ARB_texture_storage", GL_ARB_texture_storage) \
    X("GL_ARB_texture_storage_multisample", GL_ARB_texture_storage_multisample) \
    X("GL_ARB_timer_query", GL_ARB_timer_query) \
    X("GL_ARB_vertex_array_object", GL_ARB_vertex_array_object) \
    X("GL_EXT_draw_buffers2", GL_EXT_draw_buffers2) \
    X("GL_EXT_texture_compression_s3tc", GL_EXT_texture_compression_s3tc) \
    X("GL_EXT_texture_filter_anisotropic", GL_EXT_texture_filter_anisotropic) \
    X("GL_EXT_texture_sRGB", GL_EXT_texture_sRGB) \
    X("GL_KHR_debug", GL_KHR_debug) \
    X("GL_WIN_swap_hint", GL_WIN_swap_hint)

// 24 rows for 23 flags, because WGL_EXT_framebuffer_sRGB sets the ARB flag. Whole names count here
// too: WGL_NV_DX_interop is the beginning of WGL_NV_DX_interop2. Nothing checks the string against
// the flag beside it, so a misspelt name compiles and its flag stays false. A new flag needs a row
// as well as its place in ZARNIK_WGL_EXTENSION_FLAGS, or no scan can set it.
#define ZARNIK_WGL_EXTENSION_ROWS(X) \
    X("WGL_ARB_buffer_region", WGL_ARB_buffer_region) \
    X("WGL_ARB_create_context", WGL_ARB_create_context) \
    X("WGL_ARB_create_context_profile", WGL_ARB_create_context_profile) \
    X("WGL_ARB_create_context_robustness", WGL_ARB_create_context_robustness) \
    X("WGL_ARB_extensions_string", WGL_ARB_extensions_string) \
    X("WGL_ARB_framebuffer_sRGB", WGL_ARB_framebuffer_sRGB) \
    X("WGL_EXT_framebuffer_sRGB", WGL_ARB_framebuffer_sRGB) \
    X("WGL_ARB_make_current_read", WGL_ARB_make_current_read) \
    X("WGL_ARB_pbuffer", WGL_ARB_pbuffer) \
    X("WGL_ARB_pixel_format", WGL_ARB_pixel_format) \
    X("WGL_ARB_pixel_format_float", WGL_ARB_pixel_format_float) \
    X("WGL_ARB_render_texture", WGL_ARB_render_texture) \
    X("WGL_ATI_render_texture_rectangle", WGL_ATI_render_texture_rectangle) \
    X("WGL_EXT_extensions_string", WGL_EXT_extensions_string) \
    X("WGL_EXT_swap_control", WGL_EXT_swap_control) \
    X("WGL_NV_copy_image", WGL_NV_copy_image) \
    X("WGL_NV_DX_interop", WGL_NV_DX_interop) \
    X("WGL_NV_DX_interop2", WGL_NV_DX_interop2) \
    X("WGL_NV_present_video", WGL_NV_present_video) \
    X("WGL_NV_render_texture_rectangle", WGL_NV_render_texture_rectangle) \
    X("WGL_NV_swap_group", WGL_NV_swap_group) \
    X("WGL_NV_video_capture", WGL_NV_video_capture) \
    X("WGL_NV_video_output", WGL_NV_video_output) \
    X("WGL_OML_sync_control", WGL_OML_sync_control)

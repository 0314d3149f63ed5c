/*
 * Gathers the cairo, fontconfig, libjpeg and giflib functions that the drawing code calls into one
 * table of entries, so that callers go through that table instead of naming the library functions
 * directly. The first call to Dibujo has Carga build the four library objects and fill the table
 * from them; later calls hand back the same table. The library objects and the table are function
 * statics, so they are shared by the whole program and built on demand rather than at startup. A
 * caller writes, for example, Dibujo().cairo_stroke(cr_), as the canvas shapes do.
 */
#include "platform/draw/DibujoApi.h"

#include "platform/base/BibliotecaDiferida.h"

namespace dibujoapi {
namespace {

// Returns a complete table or, if an exception leaves it, none at all: even a caller that only
// wants a cairo line needs the jpeg and gif entries to have been filled as well. It must not call
// Dibujo, directly or through a helper, because it runs while Dibujo's own static is being
// initialised, and entering that initialisation again is undefined behaviour.
Funciones Carga() {
  // The library objects are static so that they outlast this call, as the entries taken from them
  // are used long afterwards. Each is built once, in this order. If building jpeg threw, cairo and
  // fontconfig would stay built, and the next call would resume at jpeg. All four are complete
  // before the table in Dibujo is, so at program exit they are destroyed after it.
  static BibliotecaDiferida cairo(YR_SONAME_CAIRO);
  // This has to be the same fontconfig that cairo works with:
  // cairo_ft_font_face_create_for_pattern takes an FcPattern, so patterns made through these
  // entries are read by cairo's own code.
  static BibliotecaDiferida fontconfig(YR_SONAME_FONTCONFIG);
  // libjpeg works on structures that the caller allocates with the layout of its header.
  // jpeg_CreateCompress and jpeg_CreateDecompress are given the header's version and structure
  // size and report an error on a mismatch, so the library named here must agree with the header
  // used to compile.
  static BibliotecaDiferida jpeg(YR_SONAME_JPEG);
  static BibliotecaDiferida gif(YR_SONAME_GIF);
  // The entries are evaluated from top to bottom, so an exception at one of them leaves the later
  // ones unevaluated, and a retry starts again from cairo_arc. Designated initialisers must follow
  // the order in which Funciones declares its members, and a member left out here still compiles,
  // without a function being looked up for it. A new function therefore needs its member and its
  // line here, in matching places. The jpeg names are the real functions: jpeg_create_compress and
  // jpeg_create_decompress are macros over jpeg_CreateCompress and jpeg_CreateDecompress.
  return Funciones{
      .cairo_arc = DIFERIDA_FUNCION(cairo, cairo_arc),
      .cairo_arc_negative = DIFERIDA_FUNCION(cairo, cairo_arc_negative),
      .cairo_clip = DIFERIDA_FUNCION(cairo, cairo_clip),
      .cairo_close_path = DIFERIDA_FUNCION(cairo, cairo_close_path),
      .cairo_create = DIFERIDA_FUNCION(cairo, cairo_create),
      .cairo_destroy = DIFERIDA_FUNCION(cairo, cairo_destroy),
      .cairo_fill = DIFERIDA_FUNCION(cairo, cairo_fill),
      .cairo_font_extents = DIFERIDA_FUNCION(cairo, cairo_font_extents),
      .cairo_font_face_destroy = DIFERIDA_FUNCION(cairo, cairo_font_face_destroy),
      .cairo_font_face_status = DIFERIDA_FUNCION(cairo, cairo_font_face_status),
      .cairo_font_options_create = DIFERIDA_FUNCION(cairo, cairo_font_options_create),
      .cairo_font_options_destroy = DIFERIDA_FUNCION(cairo, cairo_font_options_destroy),
      .cairo_font_options_set_hint_metrics = DIFERIDA_FUNCION(cairo, cairo_font_options_set_hint_metrics),
      .cairo_font_options_set_hint_style = DIFERIDA_FUNCION(cairo, cairo_font_options_set_hint_style),
      .cairo_ft_font_face_create_for_pattern = DIFERIDA_FUNCION(cairo, cairo_ft_font_face_create_for_pattern),
      .cairo_ft_scaled_font_lock_face = DIFERIDA_FUNCION(cairo, cairo_ft_scaled_font_lock_face),
      .cairo_ft_scaled_font_unlock_face = DIFERIDA_FUNCION(cairo, cairo_ft_scaled_font_unlock_face),
      .cairo_get_scaled_font = DIFERIDA_FUNCION(cairo, cairo_get_scaled_font),
      .cairo_get_source = DIFERIDA_FUNCION(cairo, cairo_get_source),
      .cairo_glyph_free = DIFERIDA_FUNCION(cairo, cairo_glyph_free),
      .cairo_identity_matrix = DIFERIDA_FUNCION(cairo, cairo_identity_matrix),
      .cairo_image_surface_create = DIFERIDA_FUNCION(cairo, cairo_image_surface_create),
      .cairo_image_surface_get_data = DIFERIDA_FUNCION(cairo, cairo_image_surface_get_data),
      .cairo_image_surface_get_height = DIFERIDA_FUNCION(cairo, cairo_image_surface_get_height),
      .cairo_image_surface_get_stride = DIFERIDA_FUNCION(cairo, cairo_image_surface_get_stride),
      .cairo_image_surface_get_width = DIFERIDA_FUNCION(cairo, cairo_image_surface_get_width),
      .cairo_line_to = DIFERIDA_FUNCION(cairo, cairo_line_to),
      .cairo_move_to = DIFERIDA_FUNCION(cairo, cairo_move_to),
      .cairo_new_path = DIFERIDA_FUNCION(cairo, cairo_new_path),
      .cairo_paint = DIFERIDA_FUNCION(cairo, cairo_paint),
      .cairo_pattern_set_filter = DIFERIDA_FUNCION(cairo, cairo_pattern_set_filter),
      .cairo_pdf_surface_create_for_stream = DIFERIDA_FUNCION(cairo, cairo_pdf_surface_create_for_stream),
      .cairo_rectangle = DIFERIDA_FUNCION(cairo, cairo_rectangle),
      .cairo_restore = DIFERIDA_FUNCION(cairo, cairo_restore),
      .cairo_save = DIFERIDA_FUNCION(cairo, cairo_save),
      .cairo_scale = DIFERIDA_FUNCION(cairo, cairo_scale),
      .cairo_scaled_font_glyph_extents = DIFERIDA_FUNCION(cairo, cairo_scaled_font_glyph_extents),
      .cairo_scaled_font_text_to_glyphs = DIFERIDA_FUNCION(cairo, cairo_scaled_font_text_to_glyphs),
      .cairo_set_dash = DIFERIDA_FUNCION(cairo, cairo_set_dash),
      .cairo_set_fill_rule = DIFERIDA_FUNCION(cairo, cairo_set_fill_rule),
      .cairo_set_font_face = DIFERIDA_FUNCION(cairo, cairo_set_font_face),
      .cairo_set_font_options = DIFERIDA_FUNCION(cairo, cairo_set_font_options),
      .cairo_set_font_size = DIFERIDA_FUNCION(cairo, cairo_set_font_size),
      .cairo_set_line_cap = DIFERIDA_FUNCION(cairo, cairo_set_line_cap),
      .cairo_set_line_join = DIFERIDA_FUNCION(cairo, cairo_set_line_join),
      .cairo_set_line_width = DIFERIDA_FUNCION(cairo, cairo_set_line_width),
      .cairo_set_source_rgb = DIFERIDA_FUNCION(cairo, cairo_set_source_rgb),
      .cairo_set_source_surface = DIFERIDA_FUNCION(cairo, cairo_set_source_surface),
      .cairo_show_glyphs = DIFERIDA_FUNCION(cairo, cairo_show_glyphs),
      .cairo_show_page = DIFERIDA_FUNCION(cairo, cairo_show_page),
      .cairo_status = DIFERIDA_FUNCION(cairo, cairo_status),
      .cairo_status_to_string = DIFERIDA_FUNCION(cairo, cairo_status_to_string),
      .cairo_stroke = DIFERIDA_FUNCION(cairo, cairo_stroke),
      .cairo_surface_create_for_rectangle = DIFERIDA_FUNCION(cairo, cairo_surface_create_for_rectangle),
      .cairo_surface_destroy = DIFERIDA_FUNCION(cairo, cairo_surface_destroy),
      .cairo_surface_finish = DIFERIDA_FUNCION(cairo, cairo_surface_finish),
      .cairo_surface_flush = DIFERIDA_FUNCION(cairo, cairo_surface_flush),
      .cairo_surface_get_mime_data = DIFERIDA_FUNCION(cairo, cairo_surface_get_mime_data),
      .cairo_surface_mark_dirty = DIFERIDA_FUNCION(cairo, cairo_surface_mark_dirty),
      .cairo_surface_reference = DIFERIDA_FUNCION(cairo, cairo_surface_reference),
      .cairo_surface_set_mime_data = DIFERIDA_FUNCION(cairo, cairo_surface_set_mime_data),
      .cairo_surface_status = DIFERIDA_FUNCION(cairo, cairo_surface_status),
      .cairo_surface_write_to_png_stream = DIFERIDA_FUNCION(cairo, cairo_surface_write_to_png_stream),
      .cairo_tag_begin = DIFERIDA_FUNCION(cairo, cairo_tag_begin),
      .cairo_tag_end = DIFERIDA_FUNCION(cairo, cairo_tag_end),
      .cairo_translate = DIFERIDA_FUNCION(cairo, cairo_translate),
      .FcConfigBuildFonts = DIFERIDA_FUNCION(fontconfig, FcConfigBuildFonts),
      .FcConfigCreate = DIFERIDA_FUNCION(fontconfig, FcConfigCreate),
      .FcConfigDestroy = DIFERIDA_FUNCION(fontconfig, FcConfigDestroy),
      .FcConfigParseAndLoadFromMemory = DIFERIDA_FUNCION(fontconfig, FcConfigParseAndLoadFromMemory),
      .FcConfigSetCurrent = DIFERIDA_FUNCION(fontconfig, FcConfigSetCurrent),
      .FcConfigSubstitute = DIFERIDA_FUNCION(fontconfig, FcConfigSubstitute),
      .FcDefaultSubstitute = DIFERIDA_FUNCION(fontconfig, FcDefaultSubstitute),
      .FcFontList = DIFERIDA_FUNCION(fontconfig, FcFontList),
      .FcFontMatch = DIFERIDA_FUNCION(fontconfig, FcFontMatch),
      .FcFontSetDestroy = DIFERIDA_FUNCION(fontconfig, FcFontSetDestroy),
      .FcObjectSetBuild = DIFERIDA_FUNCION(fontconfig, FcObjectSetBuild),
      .FcObjectSetDestroy = DIFERIDA_FUNCION(fontconfig, FcObjectSetDestroy),
      .FcPatternAddInteger = DIFERIDA_FUNCION(fontconfig, FcPatternAddInteger),
      .FcPatternAddString = DIFERIDA_FUNCION(fontconfig, FcPatternAddString),
      .FcPatternCreate = DIFERIDA_FUNCION(fontconfig, FcPatternCreate),
      .FcPatternDestroy = DIFERIDA_FUNCION(fontconfig, FcPatternDestroy),
      .FcPatternGetString = DIFERIDA_FUNCION(fontconfig, FcPatternGetString),
      .jpeg_CreateCompress = DIFERIDA_FUNCION(jpeg, jpeg_CreateCompress),
      .jpeg_CreateDecompress = DIFERIDA_FUNCION(jpeg, jpeg_CreateDecompress),
      .jpeg_destroy_compress = DIFERIDA_FUNCION(jpeg, jpeg_destroy_compress),
      .jpeg_destroy_decompress = DIFERIDA_FUNCION(jpeg, jpeg_destroy_decompress),
      .jpeg_finish_compress = DIFERIDA_FUNCION(jpeg, jpeg_finish_compress),
      .jpeg_finish_decompress = DIFERIDA_FUNCION(jpeg, jpeg_finish_decompress),
      .jpeg_mem_dest = DIFERIDA_FUNCION(jpeg, jpeg_mem_dest),
      .jpeg_mem_src = DIFERIDA_FUNCION(jpeg, jpeg_mem_src),
      .jpeg_read_header = DIFERIDA_FUNCION(jpeg, jpeg_read_header),
      .jpeg_read_scanlines = DIFERIDA_FUNCION(jpeg, jpeg_read_scanlines),
      .jpeg_set_defaults = DIFERIDA_FUNCION(jpeg, jpeg_set_defaults),
      .jpeg_set_quality = DIFERIDA_FUNCION(jpeg, jpeg_set_quality),
      .jpeg_start_compress = DIFERIDA_FUNCION(jpeg, jpeg_start_compress),
      .jpeg_start_decompress = DIFERIDA_FUNCION(jpeg, jpeg_start_decompress),
      .jpeg_std_error = DIFERIDA_FUNCION(jpeg, jpeg_std_error),
      .jpeg_write_scanlines = DIFERIDA_FUNCION(jpeg, jpeg_write_scanlines),
      .DGifCloseFile = DIFERIDA_FUNCION(gif, DGifCloseFile),
      .DGifOpen = DIFERIDA_FUNCION(gif, DGifOpen),
      .DGifSavedExtensionToGCB = DIFERIDA_FUNCION(gif, DGifSavedExtensionToGCB),
      .DGifSlurp = DIFERIDA_FUNCION(gif, DGifSlurp),
      .GifErrorString = DIFERIDA_FUNCION(gif, GifErrorString),
  };
}

}  // namespace

// The one way to reach the table. Initialisation of a function static is thread-safe, so threads
// that arrive together wait while one of them runs Carga. After that a call costs little more than
// a check that the table exists, which is why drawing code can call this for every single cairo
// operation.
const Funciones& Dibujo() {
  // A failed load is tried again by the next caller.
  static const Funciones funciones = Carga();
  // The reference stays valid until the statics are destroyed at program exit, so a caller may
  // keep it, but destructors of other statics that draw or release cairo objects should not count
  // on it.
  return funciones;
}

}  // namespace dibujoapi

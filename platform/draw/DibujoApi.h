// cairo, fontconfig, libjpeg and giflib as the canvases, fonts and pictures
// use them: opened when a request first draws, reads a picture or looks up a
// font (BibliotecaDiferida), so that the many requests that draw nothing
// load neither them nor the twenty libraries they bring. Each member has the
// name and the type of the library's function.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <gif_lib.h>

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

namespace dibujoapi {

// Table of function pointers through which the drawing code calls the libraries. decltype(&::name)
// copies the type from the library's own header, so a call through a member is checked against the
// real prototype, and because decltype never evaluates its operand, naming a function here needs
// no symbol at link time. The leading :: picks the global function rather than the member of the
// same name. Code that needs a further library function has to get a member for it here.
struct Funciones {
  // cairo
  decltype(&::cairo_arc) cairo_arc;
  decltype(&::cairo_arc_negative) cairo_arc_negative;
  decltype(&::cairo_clip) cairo_clip;
  decltype(&::cairo_close_path) cairo_close_path;
  decltype(&::cairo_create) cairo_create;
  decltype(&::cairo_destroy) cairo_destroy;
  decltype(&::cairo_fill) cairo_fill;
  decltype(&::cairo_font_extents) cairo_font_extents;
  decltype(&::cairo_font_face_destroy) cairo_font_face_destroy;
  decltype(&::cairo_font_face_status) cairo_font_face_status;
  decltype(&::cairo_font_options_create) cairo_font_options_create;
  decltype(&::cairo_font_options_destroy) cairo_font_options_destroy;
  decltype(&::cairo_font_options_set_hint_metrics) cairo_font_options_set_hint_metrics;
  decltype(&::cairo_font_options_set_hint_style) cairo_font_options_set_hint_style;
  // Reports failure through the status of the face it returns, so TCacheFuentes::Face checks
  // cairo_font_face_status; the caller owns the reference and gives it back with
  // cairo_font_face_destroy.
  decltype(&::cairo_ft_font_face_create_for_pattern) cairo_ft_font_face_create_for_pattern;
  // Each successful lock needs its cairo_ft_scaled_font_unlock_face; the FreeType face may be used
  // only between the two.
  decltype(&::cairo_ft_scaled_font_lock_face) cairo_ft_scaled_font_lock_face;
  decltype(&::cairo_ft_scaled_font_unlock_face) cairo_ft_scaled_font_unlock_face;
  // The scaled font still belongs to the context: a caller must not destroy it.
  decltype(&::cairo_get_scaled_font) cairo_get_scaled_font;
  decltype(&::cairo_get_source) cairo_get_source;
  // Frees the glyph array that cairo_scaled_font_text_to_glyphs allocates.
  decltype(&::cairo_glyph_free) cairo_glyph_free;
  decltype(&::cairo_identity_matrix) cairo_identity_matrix;
  decltype(&::cairo_image_surface_create) cairo_image_surface_create;
  decltype(&::cairo_image_surface_get_data) cairo_image_surface_get_data;
  decltype(&::cairo_image_surface_get_height) cairo_image_surface_get_height;
  decltype(&::cairo_image_surface_get_stride) cairo_image_surface_get_stride;
  decltype(&::cairo_image_surface_get_width) cairo_image_surface_get_width;
  decltype(&::cairo_line_to) cairo_line_to;
  decltype(&::cairo_move_to) cairo_move_to;
  decltype(&::cairo_new_path) cairo_new_path;
  decltype(&::cairo_paint) cairo_paint;
  decltype(&::cairo_pattern_set_filter) cairo_pattern_set_filter;
  // Takes its size in points: a page 2100 units wide is 2100 * 72 / 254 = 595.28. The closure must
  // outlive the surface's last write, which can come as late as its finish or destroy.
  decltype(&::cairo_pdf_surface_create_for_stream) cairo_pdf_surface_create_for_stream;
  decltype(&::cairo_rectangle) cairo_rectangle;
  decltype(&::cairo_restore) cairo_restore;
  decltype(&::cairo_save) cairo_save;
  decltype(&::cairo_scale) cairo_scale;
  decltype(&::cairo_scaled_font_glyph_extents) cairo_scaled_font_glyph_extents;
  decltype(&::cairo_scaled_font_text_to_glyphs) cairo_scaled_font_text_to_glyphs;
  decltype(&::cairo_set_dash) cairo_set_dash;
  decltype(&::cairo_set_fill_rule) cairo_set_fill_rule;
  decltype(&::cairo_set_font_face) cairo_set_font_face;
  decltype(&::cairo_set_font_options) cairo_set_font_options;
  decltype(&::cairo_set_font_size) cairo_set_font_size;
  decltype(&::cairo_set_line_cap) cairo_set_line_cap;
  decltype(&::cairo_set_line_join) cairo_set_line_join;
  decltype(&::cairo_set_line_width) cairo_set_line_width;
  decltype(&::cairo_set_source_rgb) cairo_set_source_rgb;
  decltype(&::cairo_set_source_surface) cairo_set_source_surface;
  decltype(&::cairo_show_glyphs) cairo_show_glyphs;
  decltype(&::cairo_show_page) cairo_show_page;
  // A context keeps its first error and ignores later drawing, so one check after a run of calls
  // is enough.
  decltype(&::cairo_status) cairo_status;
  decltype(&::cairo_status_to_string) cairo_status_to_string;
  decltype(&::cairo_stroke) cairo_stroke;
  decltype(&::cairo_surface_create_for_rectangle) cairo_surface_create_for_rectangle;
  decltype(&::cairo_surface_destroy) cairo_surface_destroy;
  // Sends the rest of the document to the stream callback, so TPdfBox::EndDoc takes its bytes only
  // after this call. The surface must still be destroyed.
  decltype(&::cairo_surface_finish) cairo_surface_finish;
  decltype(&::cairo_surface_flush) cairo_surface_flush;
  decltype(&::cairo_surface_get_mime_data) cairo_surface_get_mime_data;
  decltype(&::cairo_surface_mark_dirty) cairo_surface_mark_dirty;
  decltype(&::cairo_surface_reference) cairo_surface_reference;
  // Attaches the encoded bytes without copying them; they must live until cairo calls the destroy
  // function given with them.
  decltype(&::cairo_surface_set_mime_data) cairo_surface_set_mime_data;
  decltype(&::cairo_surface_status) cairo_surface_status;
  decltype(&::cairo_surface_write_to_png_stream) cairo_surface_write_to_png_stream;
  // Tags must nest, each closed by cairo_tag_end with the same name.
  decltype(&::cairo_tag_begin) cairo_tag_begin;
  decltype(&::cairo_tag_end) cairo_tag_end;
  decltype(&::cairo_translate) cairo_translate;
  // fontconfig
  decltype(&::FcConfigBuildFonts) FcConfigBuildFonts;
  decltype(&::FcConfigCreate) FcConfigCreate;
  decltype(&::FcConfigDestroy) FcConfigDestroy;
  decltype(&::FcConfigParseAndLoadFromMemory) FcConfigParseAndLoadFromMemory;
  decltype(&::FcConfigSetCurrent) FcConfigSetCurrent;
  // Has to run, followed by FcDefaultSubstitute, before the pattern goes to FcFontMatch, as Busca
  // does.
  decltype(&::FcConfigSubstitute) FcConfigSubstitute;
  decltype(&::FcDefaultSubstitute) FcDefaultSubstitute;
  decltype(&::FcFontList) FcFontList;
  decltype(&::FcFontMatch) FcFontMatch;
  decltype(&::FcFontSetDestroy) FcFontSetDestroy;
  // Variadic: the list of property names must end with a null pointer.
  decltype(&::FcObjectSetBuild) FcObjectSetBuild;
  decltype(&::FcObjectSetDestroy) FcObjectSetDestroy;
  decltype(&::FcPatternAddInteger) FcPatternAddInteger;
  decltype(&::FcPatternAddString) FcPatternAddString;
  decltype(&::FcPatternCreate) FcPatternCreate;
  decltype(&::FcPatternDestroy) FcPatternDestroy;
  decltype(&::FcPatternGetInteger) FcPatternGetInteger;
  // The string belongs to the pattern and dies with it, so FicheroFuente copies the path before
  // its match is released.
  decltype(&::FcPatternGetString) FcPatternGetString;
  // libjpeg
  decltype(&::jpeg_CreateCompress) jpeg_CreateCompress;
  // The header's jpeg_create_decompress is a macro over this function that adds the library
  // version and the struct size, so the table can only hold the function beneath it.
  decltype(&::jpeg_CreateDecompress) jpeg_CreateDecompress;
  decltype(&::jpeg_destroy_compress) jpeg_destroy_compress;
  decltype(&::jpeg_destroy_decompress) jpeg_destroy_decompress;
  decltype(&::jpeg_finish_compress) jpeg_finish_compress;
  decltype(&::jpeg_finish_decompress) jpeg_finish_decompress;
  decltype(&::jpeg_mem_dest) jpeg_mem_dest;
  // Reads from the caller's buffer without copying it; the bytes must stay in place until
  // decompression ends.
  decltype(&::jpeg_mem_src) jpeg_mem_src;
  decltype(&::jpeg_read_header) jpeg_read_header;
  decltype(&::jpeg_read_scanlines) jpeg_read_scanlines;
  decltype(&::jpeg_set_defaults) jpeg_set_defaults;
  decltype(&::jpeg_set_quality) jpeg_set_quality;
  decltype(&::jpeg_start_compress) jpeg_start_compress;
  decltype(&::jpeg_start_decompress) jpeg_start_decompress;
  // Fills in the default handlers, whose error_exit ends the process, so a caller that wants to
  // survive a bad picture must replace that one.
  decltype(&::jpeg_std_error) jpeg_std_error;
  decltype(&::jpeg_write_scanlines) jpeg_write_scanlines;
  // giflib
  decltype(&::DGifCloseFile) DGifCloseFile;
  decltype(&::DGifOpen) DGifOpen;
  decltype(&::DGifSavedExtensionToGCB) DGifSavedExtensionToGCB;
  decltype(&::DGifSlurp) DGifSlurp;
  // Gives null for a code it does not know.
  decltype(&::GifErrorString) GifErrorString;
};

// Loads the four libraries on the first call; raises Exception naming the
// library when one of them or of these functions is missing.
const Funciones& Dibujo();

}  // namespace dibujoapi

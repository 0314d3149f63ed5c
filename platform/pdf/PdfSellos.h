// Stamps on the pages of an existing PDF file: a QR code and short texts in
// the metrics of one of the standard PDF fonts, drawn over every page's old
// content. The texts' fonts are embedded, so that every reader shows them
// alike: the Liberation face of the same metrics (Sans for Helvetica, Mono
// for Courier, Serif for Times), found through fontconfig, as a subset of the
// glyphs the file's stamps use, once per face in the file.
//
// Positions are PDF points with the origin at the bottom left of the page as
// it is seen: the page's crop box, turned by its (possibly inherited)
// /Rotate, so that a stamp stands upright at the same place whatever the
// page's rotation. The old content of each stamped page is kept apart in
// q ... Q, so no graphics state it leaves open reaches the stamps.
//
// Failures raise Exception; a file that could not be read or written whole
// is never replaced (the new file is written under a temporary name and
// renamed into place).
//
// This header stays plain C++17: its implementation uses qpdf's C++ API.
#pragma once

#include <memory>
#include <string>

class TPdfSellos {
 public:
  TPdfSellos();
  ~TPdfSellos();
  TPdfSellos(const TPdfSellos&) = delete;
  TPdfSellos& operator=(const TPdfSellos&) = delete;

  // Reads the file (password: for an encrypted file, else ignored). A missing,
  // unreadable or damaged file raises. The first `ownPages` pages were written
  // by this program's PDF writer, which leaves no graphics state open: their
  // content is not read; every other page's content is, to close what it
  // leaves open before the stamps.
  void LoadFromFile(const std::string& file, const std::string& password, int ownPages = 0);
  int PageCount() const;
  // Page n (1 to PageCount) becomes the one that the drawing calls use.
  void SelectPage(int n);
  // The selected page as it is seen, in points.
  double PageWidth() const;
  double PageHeight() const;

  // A QR code (error correction M) of the bytes of `text`, `size` points wide
  // and high, its top left corner at (left, top), on a white square. False,
  // with nothing drawn, when no QR symbol holds the text. A text is encoded
  // once: every page that shows it places the same image (one form XObject).
  bool DrawQRCode(double left, double top, double size, const std::string& text);

  // Fonts by number: the standard PDF fonts in the alphabetical order of
  // their names (0 Courier, 1 Courier-Bold, 2 Courier-BoldOblique,
  // 3 Courier-Oblique, 4 Helvetica, 5 Helvetica-Bold, 6 Helvetica-BoldOblique,
  // 7 Helvetica-Oblique, 9 Times-Bold, 10 Times-BoldItalic, 11 Times-Italic,
  // 12 Times-Roman); 8 (Symbol), 13 (ZapfDingbats), which hold no letters,
  // and any other number give Helvetica. Texts use WinAnsiEncoding. A face
  // that is not installed raises at SaveToFile.
  void SelectFont(int number);
  void SetTextSize(double size);
  // A Windows-1252 text with its baseline starting at (left, baseline).
  // Bytes that the font's encoding has no glyph for are drawn as "?".
  void DrawText(double left, double baseline, const std::string& text);

  // Writes the document with its stamps under `file` (the loaded file's own
  // name included); an encrypted document stays encrypted as it was. The new
  // file keeps the permission bits of the loaded one.
  void SaveToFile(const std::string& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

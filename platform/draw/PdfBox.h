// The PDF writer box: A4 pages of 2100 x 2970 canvas units (tenths of a
// millimetre) drawn through the canvas operations, written to FileName by
// EndDoc; with a user password the file is encrypted (printing and copying
// allowed, changing and annotating refused). Failures raise Exception; a
// document that could not be written completely leaves no file behind.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/draw/Canvas.h"

class TPdfBox;

class TPdfCanvas : public TCanvas {
 public:
  void DefineName(int x, int y, const std::string& name) override;
  void SetLink(int x1, int y1, int x2, int y2, const std::string& name) override;

 private:
  friend class TPdfBox;
  TPdfCanvas();
  using TCanvas::Attach;
  using TCanvas::Check;
  using TCanvas::Context;
  using TCanvas::Detach;
  std::set<std::string> defined_;
  std::set<std::string> linked_;
};

class TPdfBox {
 public:
  TPdfBox();
  ~TPdfBox();
  TPdfBox(const TPdfBox&) = delete;
  TPdfBox& operator=(const TPdfBox&) = delete;

  int PageWidth = 2100;
  int PageHeight = 2970;
  std::string FileName;

  // An empty password writes the file unencrypted. The owner password is a
  // random one of each document, so the user password never grants changes.
  void SetUserPassword(const std::string& password) { password_ = password; }

  void BeginDoc();
  void NewPage();
  void EndDoc();
  int PageNumber() const { return page_; }

  // Measures before BeginDoc; draws on the current page between BeginDoc and EndDoc.
  TCanvas& Canvas() { return canvas_; }

  // The writer of the PDF surface (false when out of memory).
  bool AppendOutput(const unsigned char* data, unsigned int length) noexcept;

 private:
  void Discard();
  TPdfCanvas canvas_;
  cairo_surface_t* surface_ = nullptr;
  cairo_surface_t* measure_ = nullptr;
  std::string data_;
  bool writeFailed_ = false;
  std::string password_;
  int page_ = 0;
};

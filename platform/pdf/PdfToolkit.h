// platform/pdf: stands in for the PDF toolkit: merge, encryption, page stamps, QR codes and signatures, with qpdf in the module of qpdf/.
// The PDF toolkit: loads PDF documents (from files or bytes), appends the
// pages of one to another, counts pages, compresses and encrypts, and saves
// the selected document. One object per job (a merge): every document it
// loaded stays readable until the object goes, so that pages copied between
// them can be written. Saving writes a temporary file beside the target and
// renames it into place, so the target is never half-written and may be one
// of the files that were loaded. Failures raise Exception with the
// library's message.
#pragma once

#include <memory>
#include <string>

class TPdfToolkit {
 public:
  TPdfToolkit();
  ~TPdfToolkit();
  TPdfToolkit(const TPdfToolkit&) = delete;
  TPdfToolkit& operator=(const TPdfToolkit&) = delete;

  // Pages added by the toolkit itself are A4 (the only size it knows).
  void SetPageSize(const std::string& size);
  // Loads a document, makes it the selected one and returns its id (1, 2 ...).
  // A document that is not a PDF, is damaged or needs another password raises.
  int LoadFromFile(const std::string& file, const std::string& password);
  int LoadFromString(const std::string& bytes, const std::string& password);
  int SelectedDocument() const { return selected_; }
  void SelectDocument(int id);
  // Appends the pages of document `id` to the selected document.
  void MergeDocument(int id);
  // Pages of the selected document.
  int PageCount() const;
  // Streams of the saved file are compressed.
  void CompressContent() { compress_ = true; }
  // The saved file is encrypted (AES-256) with this user password, printing
  // and copying allowed, changing and annotating refused; the owner password
  // is a random one. An empty password saves unencrypted.
  void EncryptWithUserPassword(const std::string& password) { userPassword_ = password; }
  // Writes the selected document to the file (temporary name, then rename).
  void SaveToFile(const std::string& file);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int selected_ = 0;
  bool compress_ = false;
  std::string userPassword_;
};

#pragma once
// A compiled Qt translation file (.qm) read through QTranslator, for builders that take names in
// other languages from translation catalogues. The header stays free of Qt.
#include <memory>
#include <string>

class translation_file {
  public:
    translation_file();
    ~translation_file();
    translation_file(const translation_file&) = delete;
    translation_file& operator=(const translation_file&) = delete;

    // False when the file cannot be read as a translation file.
    bool load(const std::string& path);
    // The UTF-8 translation of source (UTF-8) in context; empty when there is none.
    std::string translate(const std::string& context, const std::string& source,
                          const std::string& disambiguation = {}) const;

  private:
    struct impl;
    std::unique_ptr<impl> impl_;
};

/*
 * Wraps a QTranslator: load fills it and records the outcome, and translate answers from it only
 * while the latest load succeeded.
 */
#include "platform/gui/translation_file.h"

#include <QString>
#include <QTranslator>

struct translation_file::impl {
    QTranslator translator;
    bool loaded = false;
};

translation_file::translation_file() : impl_(std::make_unique<impl>()) {}
// Defaulted here, where impl is complete, because unique_ptr needs the full type to delete it.
translation_file::~translation_file() = default;

bool translation_file::load(const std::string& path) {
    impl_->loaded = impl_->translator.load(QString::fromStdString(path));
    return impl_->loaded;
}

std::string translation_file::translate(const std::string& context, const std::string& source,
                                        const std::string& disambiguation) const {
    if (!impl_->loaded || source.empty()) return {};
    const QString text = impl_->translator.translate(
        context.c_str(), source.c_str(), disambiguation.empty() ? nullptr : disambiguation.c_str());
    return text.toStdString();
}

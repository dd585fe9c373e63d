#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <vector>

namespace dromak::testing {

// Reading back the PDF files the reports write, with poppler's tools.

// pdftotext -layout: the pages' text as laid out, pages separated by form feeds.
[[nodiscard]] QString pdfText(const QString& pdf);
// The pages' texts one by one.
[[nodiscard]] QStringList pdfPages(const QString& pdf);
// The value of a pdfinfo line ("Pages", "Page size").
[[nodiscard]] QString pdfInfo(const QString& pdf, const QString& key);

// A word and where it stands, in millimetres from the page's top left corner.
struct PdfWord {
    int page = 0; // from 1
    QString text;
    QRectF rect;
};
[[nodiscard]] std::vector<PdfWord> pdfWords(const QString& pdf);

// The lines of a page's text that hold the given text, spaces squeezed.
[[nodiscard]] QStringList linesWith(const QString& pageText, const QString& needle);

} // namespace dromak::testing

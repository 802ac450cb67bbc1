// Everything a reader puts into a QTextDocument, as text, block by block:
// the table and cell a block is in with the table's format, the block's
// formats, each fragment's text and format, and the bytes of each picture
// resource. Two documents with the same description show the same thing.
// Used by the RTF tests and the RTF fuzz target.
#pragma once

#include <QDebug>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include <string>

namespace qztest {

inline QString ProprietesFormat(const QTextFormat& f)
{
    QString s;
    QDebug(&s).nospace() << f.properties();
    return s;
}

inline std::string DecrireDocument(const QTextDocument& d)
{
    QString s;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (QTextTable* t = c.currentTable()) {
            const QTextTableCell cellule = t->cellAt(c);
            s += QStringLiteral("[table %1x%2 %3 cell %4,%5]")
                     .arg(t->rows())
                     .arg(t->columns())
                     .arg(ProprietesFormat(t->format()))
                     .arg(cellule.row())
                     .arg(cellule.column());
        }
        s += QStringLiteral("{block %1 mark %2}")
                 .arg(ProprietesFormat(b.blockFormat()), ProprietesFormat(b.charFormat()));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            s += QStringLiteral("<%1|%2>").arg(f.text(), ProprietesFormat(f.charFormat()));
            if (f.charFormat().isImageFormat()) {
                const QVariant r =
                    d.resource(QTextDocument::ImageResource, QUrl(f.charFormat().toImageFormat().name()));
                s += QString::fromLatin1(r.toByteArray().toHex());
            }
        }
        s += u'\n';
    }
    return s.toStdString();
}

} // namespace qztest

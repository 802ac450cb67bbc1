// Fuzz target over the reader of RTF documents, which come from files that
// can be dropped on the editor or given to it: the whole input is one
// document, read into a QTextDocument and, when read, written and read
// again.
// Any input is acceptable; a crash, an out-of-bounds access, a written
// document that does not read back, or one that reads back into another
// document or one written differently is not.
#include "tests/support/DescriptionDocument.h"
#include "ui/texte/RtfDocument.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void verifier(bool condition, const char* quoi)
{
    if (!condition) {
        std::fprintf(stderr, "rtf_fuzz: %s\n", quoi);
        std::abort();
    }
}

// Fonts and picture decoders need a GUI application; no window is shown.
void Preparer()
{
    static int argc = 1;
    static char nom[] = "rtf_fuzz";
    static char* argv[] = {nom, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication application(argc, argv);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool pret = [] {
        Preparer();
        return true;
    }();
    (void)pret;
    const std::string_view texte(reinterpret_cast<const char*>(data), size);
    QTextDocument document;
    if (!rtf::LireRtf(texte, document).Lu())
        return 0;
    const std::string ecrit = rtf::EcrireRtf(document);
    QTextDocument relu;
    verifier(rtf::LireRtf(ecrit, relu).Lu(), "a written document does not read back");
    verifier(qztest::DecrireDocument(relu) == qztest::DecrireDocument(document),
             "a document read back differs from the document read");
    verifier(rtf::EcrireRtf(relu) == ecrit, "a document read back is written differently");
    return 0;
}

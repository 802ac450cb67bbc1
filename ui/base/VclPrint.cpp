/*
 * Keeps a list of printer names read on first need, a selected position in it and one QPrinter.
 * Names come from Source in Windows-1252 and are converted to UTF-8 again when Qt is given one.
 * The page queries go through Device(), which goes through PrinterIndex(), which selects the
 * default printer when none is selected, so even a size query can raise ERynPrinter.
 */
#include "ui/base/VclPrint.h"

#include "platform/CodePage.h"

#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

// The literal is cut before "e" because a hexadecimal escape takes every hex digit that follows
// it; "\xE9e" would be read as one number.
const char* const SPrinterIndexError = "Imprimante s\xE9lectionn\xE9" "e incorrecte";
const char* const SNotPrinting = "L'imprimante n'imprime pas pour l'instant";
const char* const SPrinting = "Impression en cours";
const char* const SNoDefaultPrinter = "Aucune imprimante par d\xE9" "faut s\xE9lectionn\xE9" "e";
const char* const SDeviceOnPort = "%s sur %s";

TRynPrinter::TRynPrinter()
{
    Source = [] {
        Liste l;
        for (const QString& nom : QPrinterInfo::availablePrinterNames())
            l.Noms.push_back(platform::utf8ToWindows1252(nom.toStdString()));
        l.ParDefaut = platform::utf8ToWindows1252(QPrinterInfo::defaultPrinterName().toStdString());
        return l;
    };
}

TRynPrinter::~TRynPrinter() = default;

void TRynPrinter::Reinitialiser()
{
    printers_.clear();
    listes_ = false;
    index_ = -1;
    device_.reset();
}

const std::vector<std::string>& TRynPrinter::Printers()
{
    if (!listes_) {
        printers_ = Source ? Source().Noms : std::vector<std::string>{};
        listes_ = true;
    }
    return printers_;
}

void TRynPrinter::choisirParDefaut()
{
    // Source is asked afresh here, while Printers() may return names kept from earlier: a default
    // added since then is not found until Reinitialiser().
    const std::string parDefaut = Source ? Source().ParDefaut : std::string();
    const auto& noms = Printers();
    const auto it = std::find(noms.begin(), noms.end(), parDefaut);
    if (parDefaut.empty() || it == noms.end())
        throw ERynPrinter(SNoDefaultPrinter);
    SetPrinterIndex(static_cast<int>(it - noms.begin()));
}

int TRynPrinter::PrinterIndex()
{
    if (index_ < 0)
        choisirParDefaut();
    return index_;
}

void TRynPrinter::SetPrinterIndex(int index)
{
    if (index == -1) {
        choisirParDefaut();
        return;
    }
    // Calling Printers() here also fills printers_, which is indexed directly below. With 3
    // printers, 0 to 2 pass.
    if (index < 0 || index >= static_cast<int>(Printers().size()))
        throw ERynPrinter(SPrinterIndexError);
    index_ = index;
    if (device_)
        device_->setPrinterName(QString::fromStdString(platform::windows1252ToUtf8(printers_[index_])));
}

void TRynPrinter::SetPrinter(const std::string& device, const std::string&, const std::string&)
{
    const auto& noms = Printers();
    const auto it = std::find(noms.begin(), noms.end(), device);
    if (it == noms.end())
        throw ERynPrinter(SPrinterIndexError);
    SetPrinterIndex(static_cast<int>(it - noms.begin()));
}

QPrinter& TRynPrinter::Device()
{
    // This comes before the device is made: it raises if there is no default, and a valid index
    // means printers_ is filled.
    const int index = PrinterIndex();
    if (!device_) {
        device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        device_->setPrinterName(QString::fromStdString(platform::windows1252ToUtf8(printers_[index])));
    }
    return *device_;
}

int TRynPrinter::PageWidth() { return Device().pageLayout().paintRectPixels(Device().resolution()).width(); }
int TRynPrinter::PageHeight() { return Device().pageLayout().paintRectPixels(Device().resolution()).height(); }
bool TRynPrinter::Paysage() { return Device().pageLayout().orientation() == QPageLayout::Landscape; }
int TRynPrinter::Resolution() { return Device().resolution(); }

TRynPrinter& Printer()
{
    static TRynPrinter printer;
    return printer;
}

// TRynPrinter: the program's printer object over the system's printers
// (CUPS through Qt): the list of printers, the default one looked up on
// first use, the selected printer's page size and orientation, its canvas.
// Failures raise ERynPrinter with the printer messages. One printer object
// for the program (Printer()). Nothing in this program prints: the object
// exists for the canvas destination (ui/base/VclCanva.h).
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

class ERynPrinter : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The printer messages (Windows-1252).
extern const char* const SPrinterIndexError;     // "Imprimante sélectionnée incorrecte"
extern const char* const SNotPrinting;           // "L'imprimante n'imprime pas pour l'instant"
extern const char* const SPrinting;              // "Impression en cours"
extern const char* const SNoDefaultPrinter;      // "Aucune imprimante par défaut sélectionnée"
extern const char* const SDeviceOnPort;          // "%s sur %s"

class TRynPrinter {
public:
    TRynPrinter();
    ~TRynPrinter();
    TRynPrinter(const TRynPrinter&) = delete;
    TRynPrinter& operator=(const TRynPrinter&) = delete;

    // The system's printers, listed on first use.
    const std::vector<std::string>& Printers();
    // The selected printer's position in Printers(); -1 until one is
    // selected, the default printer being looked up on first need.
    int PrinterIndex();
    void SetPrinterIndex(int index);
    // Selects the printer of that device name (driver and port are not used
    // by the system's printers); an unknown name raises SPrinterIndexError.
    void SetPrinter(const std::string& device, const std::string& driver, const std::string& port);

    // The selected printer's printable page in device pixels, and whether it
    // is landscape.
    int PageWidth();
    int PageHeight();
    bool Paysage();
    // The printer's resolution in dots per inch.
    int Resolution();

    // The selected printer as Qt's device (made on first use).
    QPrinter& Device();

    // Where the printer list comes from: the names and the default's name
    // (empty when the system has none). Tests replace it.
    struct Liste {
        std::vector<std::string> Noms;
        std::string ParDefaut;
    };
    std::function<Liste()> Source;

    // Forgets the list and the selection (a change of the system's printers).
    void Reinitialiser();

private:
    void choisirParDefaut();

    std::unique_ptr<QPrinter> device_;
    std::vector<std::string> printers_;
    bool listes_ = false;
    int index_ = -1;
};

// The program's printer object.
TRynPrinter& Printer();

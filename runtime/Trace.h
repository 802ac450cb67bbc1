// Tracing: turns a live object graph into indented text. Each traceable
// object writes a line with its class name, then, one level deeper, its own
// "name = value" lines and the traces of the objects it contains. The text
// is returned to the caller and appended to the tracer's stream.
//
// Tracers are used on the main thread only, without locks.
#pragma once

#include "runtime/ObjetInterfacable.h"
#include "runtime/Stream.h"
#include "runtime/SysUtils.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TCustomTraceur {
public:
    // A tracer writing to the named file (UTF-8 name; an existing file is
    // overwritten from its start and truncated), or to a memory stream when
    // the name is empty or the file cannot be opened.
    explicit TCustomTraceur(const std::string& nomFichier = {});
    virtual ~TCustomTraceur();
    TCustomTraceur(const TCustomTraceur&) = delete;
    TCustomTraceur& operator=(const TCustomTraceur&) = delete;

    // Produces one line (see below) and writes it; returns the line, or ""
    // when nothing was written (inactive tracer or empty text).
    // Line: ["[ %5d ] " number][dd/mm/yy hh:nn:ss " | "][indentation]text
    // with every CR LF of the text followed by the indentation, then CR LF.
    virtual std::string OuvrirBalise(const std::string& balise, const std::string& valeur);
    virtual std::string Tracer(const std::string& texte);
    virtual std::string TracerFormat(std::string_view format, std::initializer_list<FormatArg> args);
    virtual std::string FermerBalise(const std::string& balise);
    // "nom = valeur".
    virtual std::string TracerValeur(const std::string& nom, const std::string& valeur);

    int32_t Niveau() const { return niveau_; }
    void SetNiveau(int32_t niveau) { niveau_ = niveau < 0 ? 0 : niveau; }
    int32_t NombreLignes() const { return nombreLignes_; }
    Stream& Flux() { return *flux_; }

    bool Actif = true;
    int32_t LargeurIndentation = 2;
    bool AvecNumeros = false;
    bool AvecHorodatage = false;
    // Called after each write with the tracer and the line.
    std::function<void(TCustomTraceur&, const std::string&)> SurTrace;
    // When the stream is in memory and grows beyond this many bytes, its
    // oldest lines are dropped down to half of it (0: no limit).
    int64_t TailleMaximaleMemoire = 0;

private:
    int32_t niveau_ = 0;
    int32_t nombreLignes_ = 0;
    std::unique_ptr<Stream> flux_;
};

// The program-wide default tracer: created on first use, in memory, keeping
// at most TailleMaximaleTraceurParDefaut bytes of its latest lines.
constexpr int64_t TailleMaximaleTraceurParDefaut = 1024 * 1024;
TCustomTraceur& TraceurParDefaut();
// Frees the default tracer (end of the program).
void LibererTraceurParDefaut();

// Objects that trace themselves. The option is passed unchanged from Tracer
// to TracerContenu and to the contained objects.
class ITracable {
public:
    virtual bool GetTraceActive() = 0;
    virtual void SetTraceActive(bool active) = 0;
    // The object's own values, as lines of tracer.
    virtual std::string TracerAttributs(TCustomTraceur& traceur) = 0;
    // The traces of the contained objects.
    virtual std::string TracerContenu(bool option, TCustomTraceur& traceur) = 0;
    // The whole trace (tracer nullptr: the default tracer).
    virtual std::string Tracer(bool option, TCustomTraceur* traceur) = 0;
    // The whole trace for display ("" when the trace is disabled).
    virtual std::string TexteTrace() = 0;

protected:
    ~ITracable() = default;
};

// The trace every traceable class gives: "" when the trace is disabled;
// otherwise the class-name line at the tracer's level, then, one level
// deeper, TracerAttributs and TracerContenu. The level is restored even when
// an exception escapes.
std::string TracerObjetStandard(ITracable& objet, const std::string& nomClasse, bool option,
                                TCustomTraceur* traceur);

// The standard traceable object, also used as the trace delegate of classes
// that hold their enabled flag in it. Its own attributes and contents are
// empty; descendants override them.
class TCustomTracable : public TObjetInterfacable, public ITracable {
    QZ_CLASSE(TCustomTracable)
    // The owner is not kept (the delegate answers for itself).
    explicit TCustomTracable(TObject* proprietaire = nullptr) {}
    explicit TCustomTracable(TVierge v) : TObjetInterfacable(v), traceActive_(true) {}

    bool GetTraceActive() override { return traceActive_; }
    void SetTraceActive(bool active) override { traceActive_ = active; }
    std::string TracerAttributs(TCustomTraceur& traceur) override { return {}; }
    std::string TracerContenu(bool option, TCustomTraceur& traceur) override { return {}; }
    std::string Tracer(bool option, TCustomTraceur* traceur) override;
    std::string TexteTrace() override { return {}; }

    // The trace of an object that may or may not be traceable ("" when it
    // is not, or is nullptr).
    static std::string TracerObjet(TObject* objet, bool option, TCustomTraceur* traceur);

private:
    bool traceActive_ = true;
};

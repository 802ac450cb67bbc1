// Diagnostic traces of the client/server layer.
//
// TTraceSimple appends timestamped, indented lines to a text file when its
// level allows. The communication components write to one instance, the
// network trace "Reseau" (TraceReseau()): level 1 for activation,
// deactivation and connection events, 9 for every message sent or
// dispatched. Its level is the integer value "Reseau" under
// "Software\Ostral Logiciels\Traces" (machine scope, then user scope; 0 = off
// when absent). Message contents, passwords and keys are never traced: only
// codes, names, sizes and addresses.
//
// The protocol trace keeps the last 2,000 messages received in memory for a
// window of the user interface (AfficherTraceProtocole), which the windowed
// program provides.
//
// Main thread only.
#pragma once

#include "messaging/Trames.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>

#include "runtime/SysUtils.h"

class TTraceSimple {
public:
    // `parametre` is kept for the caller and not used by the trace.
    TTraceSimple(const std::string& nom, const std::string& nomFichier, bool rapporterBascule,
                 std::int32_t parametre, bool horodatage);
    ~TTraceSimple();
    TTraceSimple(const TTraceSimple&) = delete;
    TTraceSimple& operator=(const TTraceSimple&) = delete;

    const std::string& Nom() const { return nom_; }
    const std::string& NomFichier() const { return fichier_; }
    void DefinirNomFichier(const std::string& f) { fichier_ = f; }
    std::int32_t Parametre() const { return parametre_; }
    std::int32_t Niveau() const { return niveau_; }
    std::int32_t Indentation() const { return indentation_; }

    // Sets the level; with own switching reported, writes "Trace activée (%d)."
    // when it changed. The same level again writes nothing.
    void Activer(std::int32_t niveau);
    void Desactiver();
    void Indenter();
    void Desindenter();   // never below 0
    // Writes the line when the active level is at least `niveau`. A file
    // that cannot be opened or written loses the line silently; the file and
    // its folder are created when missing (the file readable by its owner only).
    void Tracer(const std::string& message, std::int32_t niveau);
    // Formats only when the line will be written.
    void TracerFormat(std::string_view motif, std::initializer_list<FormatArg> args, std::int32_t niveau);
    bool Trace(std::int32_t niveau) const { return niveau_ > 0 && niveau_ >= niveau; }

    // Entry and exit points called by some routines; they write nothing.
    static void TracerEntree(const std::string&) {}
    static void TracerSortie(const std::string&) {}

private:
    std::string nom_, fichier_;
    std::int32_t parametre_ = 0;
    std::int32_t niveau_ = 0;
    std::int32_t indentation_ = 0;
    bool horodatage_ = false;
    bool rapporterBascule_ = false;
};

// The network trace, made on first use: name "Reseau", file next to the
// executable with its extension replaced by ".Reseau.traces", own switching
// reported, setting 9, timestamps, level read from the settings.
TTraceSimple& TraceReseau();
// Reads the level of the network trace from the settings again.
void RechargerNiveauTraceReseau();

class TCommunicationIp;

// One message received, as the protocol trace keeps it.
struct TypeEntreeTraceProtocole {
    double Heure = 0;                // TDateTime
    std::uint32_t Code = 0;
    std::string Nom;                 // at most 50 characters
    TypeAdresseSocket Emetteur;
    std::int32_t IdDestinataire = 0;
    std::uint8_t Sens = 0;           // 1 sent, 0 received (only received ones are kept)
};

class TTraceProtocole {
public:
    static constexpr std::size_t CAPACITE = 2000;
    // Keeps a received message whose code the component declares; the
    // oldest entry goes when 2,000 are held.
    void EnregistrerMessageRecu(const TCommunicationIp& composant, const TypeAdresseSocket& emetteur,
                                std::int32_t idDestinataire, std::uint32_t code);
    const std::deque<TypeEntreeTraceProtocole>& Entrees() const { return entrees_; }
    void Vider() { entrees_.clear(); }
    // Called after each new entry (the window refreshes its rows).
    std::function<void()> SurAjout;

    // The six cells of a row as the window shows them: "hh:nn:ss",
    // "name (code)", "-->"/"<--", "???", dotted sender address, addressee.
    static std::vector<std::string> Cellules(const TypeEntreeTraceProtocole& e);

private:
    std::deque<TypeEntreeTraceProtocole> entrees_;
};

TTraceProtocole& TraceProtocole();

// Shows the protocol trace window, made on first use: the routine the
// windowed program installs (DefinirFenetreTraceProtocole). Without it (the
// service, which never makes a window) nothing happens.
void AfficherTraceProtocole();
// Installs that routine; an empty one takes it away.
void DefinirFenetreTraceProtocole(std::function<void()> afficher);

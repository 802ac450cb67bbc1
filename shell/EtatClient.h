// The client state machine: the connection to the data server, the login,
// the loading of the base and the start of the web service follow one
// state, changed only through TSessionClient::SetEtatClient. Events of the
// data client set states; the idle handler (shell/PiloteEtatClient.h)
// performs the step of each state, which usually sets the next one.
#pragma once

#include <cstdint>
#include <string>

using TypeEtatClient = std::uint8_t;

constexpr TypeEtatClient SuspendreRechercheControleur = 0; // leaving the connection; the next step rests
constexpr TypeEtatClient RechercheControleurSuspendue = 1; // at rest, disconnected
constexpr TypeEtatClient DeconnecteDuControleur = 2;       // start: the next step connects
constexpr TypeEtatClient ServeurSelectionne = 20;          // the next step opens the TCP connection
constexpr TypeEtatClient EnCoursDeConnexionAuServeur = 21;
constexpr TypeEtatClient ConnecteAuServeur = 22;           // host answer awaited
constexpr TypeEtatClient ConnexionServeurPrete = 23;       // host answer with a planning
constexpr TypeEtatClient EnCoursDeSaisieDuLogin = 24;      // the login is asked for
constexpr TypeEtatClient LoginSaisi = 25;                  // a login is known and is to be sent
constexpr TypeEtatClient EnCoursDeLogin = 26;              // login sent, answer awaited
constexpr TypeEtatClient Logue = 27;                       // logged in; the base is to be asked for
constexpr TypeEtatClient EnCoursDeChargementBase = 28;     // base stream awaited
constexpr TypeEtatClient BaseChargee = 29;                 // base read; the web service is to start
constexpr TypeEtatClient EnEdition = 30;                   // web-service requests are processed

// A connection is being opened: the data server chosen, the connection
// being made, or made with the server's host record still awaited. What
// the server has not sent yet (its plannings, its users) cannot be chosen.
constexpr bool ConnexionEnCours(TypeEtatClient etat)
{
    return etat >= ServeurSelectionne && etat <= ConnecteAuServeur;
}

// The data server's answer is awaited on the way to the login: the
// connection being opened, or the login sent. The waiting window says so.
constexpr bool AttenteServeur(TypeEtatClient etat)
{
    return ConnexionEnCours(etat) || etat == LoginSaisi || etat == EnCoursDeLogin;
}

// The state's name ("DeconnecteDuControleur"...); "? ? ? ? ? ? ?" for a
// value that is not a state.
std::string NomEtatClient(TypeEtatClient etat);

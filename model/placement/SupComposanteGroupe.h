// Adding a component (a diploma, TD or option) to a grouping, after the
// checks that keep the resources' structure consistent.
#pragma once

#include <cstdint>

// 0 the component may join the grouping; 1 the kinds are wrong (the
// component is not of kind 2..4 or the grouping not of kind 1); 2 the
// component or a resource it holds is already in the grouping's structure;
// 3 a course of the component clashes with the grouping; 4 a placed course
// of the grouping falls on an unavailability of the component; 5 a record
// is not there, or both are the same record. The resource position is
// kept.
uint8_t VerifierComposanteGroupe(uint32_t composante, uint32_t regroupement);

// Outside exclusive mode sends both identifiers (16 bytes, under the
// waiting window) when both resources are there; the server's answer is
// the result. In exclusive mode, when the check answers 0, the relation
// (grouping, component) is created and, when it was, every course of the
// grouping but a parent takes the component over weeks 1 to 52, limited to
// the weeks it is free (AjouterRessourceAuCoursCourant), a course protected
// against the user going to TraiterCoursProtegeRegroupement instead; the
// result tells whether the relation was created. The resource and course
// positions are kept.
[[nodiscard]] bool AjouterComposanteAuGroupe(uint32_t composante, uint32_t regroupement);
// What a change of a grouping does to its current course when that course
// is protected against the user: the course is left as it is.
void TraiterCoursProtegeRegroupement(bool drapeau);

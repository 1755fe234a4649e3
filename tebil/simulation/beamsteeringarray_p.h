#pragma once
// Not part of the widely included API: the linear-algebra state of a
// BeamsteeringArray, for the array's own sources, the optimiser's numerics
// and tests.

#include "tebil/simulation/beamsteeringarray.h"

#include <armadillo>

namespace Tebil {

struct BeamsteeringArray::Matrices
{
    //! Points x channels: pressure per unit drive of each channel, channel filters excluded.
    arma::cx_mat transfer;
    //! The parts of transfer apart, for the products of rating, which run over whole columns of each.
    arma::mat transferReal;
    arma::mat transferImag;
    arma::cx_mat gradientX;
    arma::cx_mat gradientY;
    arma::cx_mat gradientZ;
    //! Per channel: the slot stack's response at omega.
    arma::cx_vec stackResponse;
    //! Per channel: the radiated-power factor of the element it feeds.
    arma::vec channelPower;
    double omega = 0.0;
    //! Slot index of every beam channel, in beam order.
    arma::uvec beamSlots;
};

} // namespace Tebil

#pragma once
// Nutation by the IAU 2000B series at equally spaced instants, as ERFA's eraNut00b gives it, at a
// small part of its cost: each term's argument is linear in time, so its sine and cosine go from
// one instant to the next by one rotation instead of two library calls.

namespace velorin {

class NutationSteps {
public:
    // Instants first_d, first_d + step_d, ... (TT days from J2000.0).
    NutationSteps(double first_d, double step_d);
    // Nutation in longitude and obliquity, radians, at the next instant.
    void next(double& dpsi, double& deps);

private:
    void seed();

    double first_d_, step_d_;
    long long index_ = 0;
    double sine_[77] = {}, cosine_[77] = {};
    double stepSine_[77] = {}, stepCosine_[77] = {};
};

}  // namespace velorin

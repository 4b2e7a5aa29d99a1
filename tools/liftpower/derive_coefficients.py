#!/usr/bin/env python3
"""Derives the polynomials of the framework's log2 and exp2 in double (framework/dsp/Log2Exp2.h),
which Push's lift power (base^exponent = 2^(exponent * log2 (base)), engine/effects/LiftPower.h)
and the compressor's decibels-to-gain (10^(dB / 20) = 2^(dB / 20 * log2 (10)), exp2 alone, for
y between -16.6 and 16.6) take their powers from:

  log2: base = 2^k m with m in [sqrt(1/2), sqrt(2)); with t = (m - 1) / (m + 1),
        log2 (m) = (2 / ln 2) atanh (t) = t P(t^2), |t| <= 3 - 2 sqrt(2) = 0.1716.
        P is fitted to (2 / ln 2) atanh (t) / t on s = t^2 in [0, 0.0294] with the smallest
        largest error (Remez exchange); the error of log2 (m) is then at most |t| times it.
  exp2: y = n + f with n the nearest integer, f in [-1/2, 1/2]; 2^f = 1 + f R (f), exact at
        f = 0 (a lift of 1 stays 1, a gain of 0 dB is 1); R is fitted to (2^f - 1) / f with the
        smallest largest relative error of 2^f (Remez exchange, weight |f| 2^-f).

Plain Python (no numpy on the build machines): the linear systems are small and solved by
Gaussian elimination in the variable scaled to [0, 1] or [-1, 1], where they are well
conditioned. Prints the coefficients for the header and the largest errors reached.

Run: python3 tools/liftpower/derive_coefficients.py
"""

import math

LN2 = math.log(2.0)
T_MAX = 3.0 - 2.0 * math.sqrt(2.0)


def solve(matrix, rhs):
    """Gaussian elimination with partial pivoting."""
    n = len(rhs)
    a = [row[:] + [r] for row, r in zip(matrix, rhs)]
    for col in range(n):
        pivot = max(range(col, n), key=lambda r: abs(a[r][col]))
        a[col], a[pivot] = a[pivot], a[col]
        for r in range(col + 1, n):
            factor = a[r][col] / a[col][col]
            for c in range(col, n + 1):
                a[r][c] -= factor * a[col][c]
    x = [0.0] * n
    for r in reversed(range(n)):
        x[r] = (a[r][n] - sum(a[r][c] * x[c] for c in range(r + 1, n))) / a[r][r]
    return x


def evaluate(coefficients, x):
    result = 0.0
    for c in reversed(coefficients):
        result = result * x + c
    return result


def remez(target, weight, low, high, degree, iterations=30, grid=20000):
    """Coefficients (in x) of the polynomial of the given degree with the smallest largest
    weighted error weight (x) (p (x) - target (x)) on [low, high], and that error."""
    # Work in u in [-1, 1]; x = mid + half u.
    mid, half = 0.5 * (low + high), 0.5 * (high - low)
    points = degree + 2
    reference = [-math.cos(math.pi * i / (points - 1)) for i in range(points)]
    dense = [-1.0 + 2.0 * i / grid for i in range(grid + 1)]

    def error_at(c, u):
        x = mid + half * u
        return weight(x) * (evaluate(c, u) - target(x))

    for _ in range(iterations):
        matrix, rhs = [], []
        for i, u in enumerate(reference):
            x = mid + half * u
            matrix.append([u ** j for j in range(degree + 1)] + [(-1) ** i / weight(x)])
            rhs.append(target(x))
        solution = solve(matrix, rhs)
        c = solution[:-1]

        # New reference: the largest error of each run of one sign, the ends included.
        errors = [error_at(c, u) for u in dense]
        runs = []
        for u, e in zip(dense, errors):
            if runs and (e >= 0) == (runs[-1][1] >= 0):
                if abs(e) > abs(runs[-1][1]):
                    runs[-1] = (u, e)
            else:
                runs.append((u, e))
        while len(runs) > points:
            # Drop the smaller end, keeping the alternation.
            runs.pop(0 if abs(runs[0][1]) < abs(runs[-1][1]) else -1)
        if len(runs) < points:
            break
        reference = [u for u, _ in runs]

    largest = max(abs(e) for e in errors)

    # Back from u to x: p (x) = sum c_j ((x - mid) / half)^j.
    coefficients = [0.0] * (degree + 1)
    for j, cj in enumerate(c):
        # ((x - mid) / half)^j expanded binomially.
        for i in range(j + 1):
            coefficients[i] += cj * math.comb(j, i) * (-mid) ** (j - i) / half ** j
    return coefficients, largest


def log_target(s):
    if s == 0.0:
        return 2.0 / LN2
    t = math.sqrt(s)
    return 2.0 / LN2 * math.atanh(t) / t


def exp_target(f):
    return (2.0 ** f - 1.0) / f if f != 0.0 else LN2


def exp_weight(f):
    # Zero weight at f = 0, where 1 + f R (f) is exact whatever R is; a tiny one keeps the
    # system solvable should a reference point land there.
    return abs(f) / 2.0 ** f if f != 0.0 else 1.0e-300


def main():
    # The header uses P of degree 2 and R of degree 4: with the rounding to float the lift then
    # lies within 0.5 ulp + ln 2 x 6e-8 + 9.2e-8, about 2e-7, of the exact power, and a power
    # of 2 alone within 2 ulps of the exact one rounded to float (9.2e-8 is at most 1.55 ulps
    # before the rounding). The next degrees are printed for comparison.
    for degree in (2, 3):
        p, e = remez(log_target, lambda s: 1.0, 0.0, T_MAX * T_MAX, degree)
        print(f"log2: P of degree {degree} in t^2: largest error of log2 (m) {e * T_MAX:.3g}")
        for c in p:
            print(f"    {c!r}")

    for degree in (4, 5):
        r, e = remez(exp_target, exp_weight, -0.5, 0.5, degree)
        print(f"exp2: R of degree {degree}: largest relative error of 2^f {e:.3g}")
        for c in r:
            print(f"    {c!r}")


if __name__ == "__main__":
    main()

"""Reference ellipse fit for the calibration tests, derived independently of
the C++ one: the reduced-scatter form of the direct least-squares fit
(Halir and Flusser), with numpy's general eigen-solver.

Reads lines "x y" from the file named on the command line and prints the
conic a b c d e f (unit length, a >= 0) and the centre x0 y0.
"""
import sys

import numpy as np

pts = np.loadtxt(sys.argv[1], ndmin=2)
x, y = pts[:, 0], pts[:, 1]
d1 = np.column_stack([x * x, x * y, y * y])
d2 = np.column_stack([x, y, np.ones_like(x)])
s1, s2, s3 = d1.T @ d1, d1.T @ d2, d2.T @ d2
t = -np.linalg.solve(s3, s2.T)
m = s1 + s2 @ t
m = np.array([m[2] / 2, -m[1], m[0] / 2])
values, vectors = np.linalg.eig(m)
cond = 4 * vectors[0] * vectors[2] - vectors[1] ** 2
a1 = np.real(vectors[:, np.argmax(np.real(cond) > 0)])
conic = np.concatenate([a1, t @ a1])
conic /= np.linalg.norm(conic)
if conic[0] < 0:
    conic = -conic
a, b, c, d, e, f = conic
delta = 4 * a * c - b * b
x0 = (b * e - 2 * c * d) / delta
y0 = (b * d - 2 * a * e) / delta
print(" ".join("%.17g" % v for v in (a, b, c, d, e, f, x0, y0)))

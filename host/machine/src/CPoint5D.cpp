#include <common/CPoint5D.h>

CPoint5D::CPoint5D()
    : m_axis{0.0, 0.0, 0.0, 0.0, 0.0} {}

CPoint5D::CPoint5D(double a0, double a1, double a2, double a3, double a4)
    : m_axis{a0, a1, a2, a3, a4} {}

CPoint5D::CPoint5D(const CPoint5D& other) = default;

CPoint5D::~CPoint5D() = default;

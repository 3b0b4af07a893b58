#include <platform/CString.h>

namespace platform {

CString::CString() = default;

CString::CString(const char16_t* text) {
    if (text != nullptr) {
        m_units = text;
    }
}

CString::CString(const char16_t* text, int length) {
    if (text != nullptr && length > 0) {
        m_units.assign(text, static_cast<std::size_t>(length));
    }
}

int CString::GetLength() const {
    return static_cast<int>(m_units.size());
}

const char16_t* CString::GetString() const {
    return m_units.c_str();
}

bool CString::IsEmpty() const {
    return m_units.empty();
}

CString& CString::operator+=(const CString& other) {
    m_units += other.m_units;
    return *this;
}

CString& CString::operator+=(const char16_t* other) {
    if (other != nullptr) {
        m_units += other;
    }
    return *this;
}

CString& CString::operator+=(char16_t unit) {
    m_units += unit;
    return *this;
}

CString operator+(const CString& left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, const char16_t* right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const char16_t* left, const CString& right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(const CString& left, char16_t right) {
    CString result(left);
    result += right;
    return result;
}

CString operator+(char16_t left, const CString& right) {
    CString result(&left, 1);
    result += right;
    return result;
}

bool operator==(const CString& left, const CString& right) {
    return left.m_units == right.m_units;
}

bool operator!=(const CString& left, const CString& right) {
    return !(left == right);
}

bool operator==(const CString& left, const char16_t* right) {
    return left == CString(right);
}

bool operator!=(const CString& left, const char16_t* right) {
    return !(left == right);
}

} // namespace platform

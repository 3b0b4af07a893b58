#pragma once

#include "ZipBuilder.h"

#include <string>
#include <vector>

// Builders of small 3MF archives for the tests.
namespace threemf {

inline const char* kCoreNamespace = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
inline const char* kProductionNamespace =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";

inline std::string ContentTypes() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"model\" "
           "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>\n";
}

inline std::string Relationships(const std::string& target = "/3D/3dmodel.model") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Target=\"" +
           target +
           "\" Id=\"rel0\" "
           "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
           "</Relationships>\n";
}

// A model element with the resources and build given.
inline std::string Model(const std::string& resources, const std::string& build,
                         const std::string& unit = "millimeter") {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model unit=\"") + unit +
           "\" xmlns=\"" + kCoreNamespace + "\" xmlns:p=\"" + kProductionNamespace +
           "\">\n <resources>\n" + resources + " </resources>\n <build>\n" + build +
           " </build>\n</model>\n";
}

// The 8 vertices and 12 triangles of the box from (x0, y0, z0) to (x1, y1, z1), wound
// counter-clockwise seen from outside.
inline std::string BoxMesh(double x0, double y0, double z0, double x1, double y1, double z1) {
    std::string mesh = "<mesh><vertices>\n";
    for (int i = 0; i < 8; ++i) {
        mesh += "<vertex x=\"" + std::to_string((i & 1) != 0 ? x1 : x0) + "\" y=\"" +
                std::to_string((i & 2) != 0 ? y1 : y0) + "\" z=\"" +
                std::to_string((i & 4) != 0 ? z1 : z0) + "\"/>\n";
    }
    mesh += "</vertices><triangles>\n";
    static const int kTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6},
                                          {0, 1, 5}, {0, 5, 4}, {2, 6, 7}, {2, 7, 3},
                                          {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    for (const auto& t : kTriangles) {
        mesh += "<triangle v1=\"" + std::to_string(t[0]) + "\" v2=\"" + std::to_string(t[1]) +
                "\" v3=\"" + std::to_string(t[2]) + "\"/>\n";
    }
    return mesh + "</triangles></mesh>\n";
}

inline std::string BoxObject(int id, const std::string& name, double x0, double y0, double z0,
                             double x1, double y1, double z1) {
    return "  <object id=\"" + std::to_string(id) + "\"" +
           (name.empty() ? std::string() : " name=\"" + name + "\"") + " type=\"model\">" +
           BoxMesh(x0, y0, z0, x1, y1, z1) + "</object>\n";
}

// An object made of components, each given as its whole element.
inline std::string ComponentsObject(int id, const std::vector<std::string>& components) {
    std::string object = "  <object id=\"" + std::to_string(id) + "\" type=\"model\"><components>";
    for (const std::string& component : components) {
        object += component;
    }
    return object + "</components></object>\n";
}

inline std::string Component(int objectId, const std::string& transform = "") {
    return "<component objectid=\"" + std::to_string(objectId) + "\"" +
           (transform.empty() ? std::string() : " transform=\"" + transform + "\"") + "/>";
}

inline std::string Item(int objectId, const std::string& transform = "") {
    return "  <item objectid=\"" + std::to_string(objectId) + "\"" +
           (transform.empty() ? std::string() : " transform=\"" + transform + "\"") + "/>\n";
}

// A 3MF archive of the model part and any further entries, all stored.
inline std::string Archive(const std::string& model, std::vector<zipfixture::Entry> extra = {}) {
    std::vector<zipfixture::Entry> entries = {
        zipfixture::Stored("[Content_Types].xml", ContentTypes()),
        zipfixture::Stored("_rels/.rels", Relationships()),
        zipfixture::Stored("3D/3dmodel.model", model)};
    entries.insert(entries.end(), extra.begin(), extra.end());
    return zipfixture::Archive(entries);
}

} // namespace threemf

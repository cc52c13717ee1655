// The component base: owning and freeing components, and the Name, Tag, Left and Top properties.

#include "streaming/Component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner)
    : m_owner(AOwner)
{
    if (m_owner)
        m_owner->m_components.push_back(this);
}

TComponent::~TComponent()
{
    // Owned components are freed last one first, each leaving the list as it goes.
    while (!m_components.empty())
        delete m_components.back();
    if (m_owner) {
        auto& siblings = m_owner->m_components;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
}

void TComponent::GetPublishedProperties(TPublishedProperties& properties)
{
    properties.push_back({"Name", std::string(), [this] { return TPropertyValue(m_name); },
        [this](const TPropertyValue& v) { m_name = std::get<std::string>(v); }});
    properties.push_back({"Tag", std::int32_t(0), [this] { return TPropertyValue(m_tag); },
        [this](const TPropertyValue& v) { m_tag = std::get<std::int32_t>(v); }});
}

void TComponent::DefineProperties(TFiler& filer)
{
    filer.DefineProperty(
        "Left", TPropertyKind::Integer,
        [this](const TPropertyValue& v) { m_left = std::get<std::int32_t>(v); },
        [this] { return TPropertyValue(m_left); }, m_left != 0);
    filer.DefineProperty(
        "Top", TPropertyKind::Integer,
        [this](const TPropertyValue& v) { m_top = std::get<std::int32_t>(v); },
        [this] { return TPropertyValue(m_top); }, m_top != 0);
}

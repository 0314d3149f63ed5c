/*
 * Checks that ProduceContent hands tag names and parameters to the handler, lets a quoted value
 * contain ">", inserts the answer without expanding tags in it, and leaves incomplete or nameless
 * tags as they were.
 */
#include "platform/cgi/PageProducer.h"

#include <gtest/gtest.h>

TEST(PageProducer, TagsParamsAndNoRescan) {
  std::string seen;
  auto handler = [&](const std::string& tag, const TStringList& p) {
    seen += tag + "(" + p.Join(",") + ")";
    if (tag == "ECO") return std::string("<#OTRA>");
    return "[" + tag + "]";
  };
  EXPECT_EQ(ProduceContent("a<#USR>b<#BOTON nombre=\"Ir a > x\" V=2>c<#ECO>", handler),
            "a[USR]b[BOTON]c<#OTRA>");
  EXPECT_EQ(seen, "USR()BOTON(nombre=Ir a > x,V=2)ECO()");
  EXPECT_EQ(ProduceContent("sin etiquetas < # <#", handler), "sin etiquetas < # <#");
  EXPECT_EQ(ProduceContent("<#>x<#A", handler), "<#>x<#A");
}

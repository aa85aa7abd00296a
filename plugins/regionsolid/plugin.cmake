tessel_plugin(regionsolid SOURCES ${CMAKE_CURRENT_LIST_DIR}/regionsolid_entry.cpp LIBS tessel_region ALIASES ${ALIASES_REGION})

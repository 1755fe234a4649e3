# Puts the stand-in programmer and a link to the real image tool into one
# directory, as the application directory holds them: -DTOOLS=<dir> -DSTUB=<script>.
find_program(SREC_CAT srec_cat)
if(NOT SREC_CAT)
  message(FATAL_ERROR "srec_cat is missing; scripts/setup.sh installs the package srecord")
endif()
file(REMOVE_RECURSE "${TOOLS}")
file(MAKE_DIRECTORY "${TOOLS}")
file(COPY "${STUB}" DESTINATION "${TOOLS}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
get_filename_component(_stub_name "${STUB}" NAME)
file(RENAME "${TOOLS}/${_stub_name}" "${TOOLS}/flashrom")
file(CREATE_LINK "${SREC_CAT}" "${TOOLS}/srec_cat" SYMBOLIC)

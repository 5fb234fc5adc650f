# checkpass_embed_resources(TARGET LIST_FILE) compiles the resources named in LIST_FILE
# (lines "TYPE ID FILE") into TARGET, where FindResourceW finds them.
# Filled in by the resource embedding tool in tools/.

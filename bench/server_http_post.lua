-- wrk script: the query the program posts, for a digest that is in the default list.
wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.body = '{\n"data":{\n"data":[{\n"md5":"5f4dcc3b5aa765d61d8327deb882cf99"\n}],\n' ..
  '"type":"password"\n},\n"key":"5f4dcc3b5aa765d61d8327deb882cf99",\n"pid":"checkpass",\n' ..
  '"type":"password",\n"uid":"0f1e2d3c-4b5a-6978",\n"ver":"2.0"\n}'
